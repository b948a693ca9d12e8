#pragma once

#include "controls/ImageCore.h"

#include <QImage>
#include <QPoint>
#include <QRgba64>

#include <array>
#include <optional>

class QBrush;
class QPainter;
class QPainterPath;

namespace Ostrane::Controls {

// One path filled with one solid brush, drawn from an image of the fill
// made once it is painted a second time. Blending an image costs less than rasterizing a curved,
// antialiased outline on every paint, and Qt spreads the many spans of such
// a fill over its thread pool, waking threads for each fill. The image
// gives the very pixels the fill gives (same coverage, same blend), so it is
// used only where that holds: a raster image target, whole-pixel moves, full
// opacity, source-over; elsewhere the path is filled as before. A large
// fill (a card) keeps its top and bottom rows and one band of its middle
// rows, which are all alike, and draws the band again down the middle; the
// rasterizer splits a large outline into bands by its place on the target,
// so a few of its edge pixels may differ from a fill there by a level or two.
// A paint that covers only a small part of the fill (a repaint of one
// control inside it) fills the path and neither makes nor counts a look.
// Fills that share their looks find those of every other sharing fill of
// the thread with the same path and colour, and count their paints: the
// borders and buttons of a window made anew at each opening paint its first
// frame from the looks its last opening made.
class CachedPathFill
{
public:
    enum class Sharing
    {
        Own,
        Thread,
    };

    explicit CachedPathFill(Sharing sharing = Sharing::Own)
        : m_sharing(sharing)
    {}

    // The path must be the one of the last fill until Reset.
    void Fill(QPainter& painter, const QPainterPath& path, const QBrush& brush);
    // The path changed.
    void Reset()
    {
        m_looks = {};
        m_seen = {};
    }
    bool HoldsImage() const { return !m_looks[0].Image.isNull(); }

    // Whether an image drawn at whole pixels blends as painting there would.
    static bool BlitsExactly(const QPainter& painter);

private:
    struct Key
    {
        QRgba64 Color;
        bool Antialiased = false;
        bool Valid = false;
        bool operator==(const Key& other) const
        {
            return Valid == other.Valid && Color == other.Color && Antialiased == other.Antialiased;
        }
    };
    struct Look
    {
        Key Of;
        QImage Image;
        QPoint Origin;
        // Rows of the fill that Image leaves out: its band of BandRows rows
        // from BandTop on repeats down the fill from BandTop to BandEnd. A
        // whole image when BandRows is 0.
        int BandTop = 0;
        int BandRows = 0;
        int BandEnd = 0;
        int Height = 0;
        // The image's one-pixel middle, filled rather than blended.
        ImageCore Core;

        void Draw(QPainter& painter) const;
    };

    // The fill's pixels, the alike rows of a large one kept once; none when
    // they would take too much memory.
    static std::optional<Look> Render(const QPainterPath& path, const QBrush& brush, const Key& key);
    // The look a sharing fill of the thread made for the path, if any;
    // without an image where the look was too large to keep.
    static const Look* SharedLook(const QPainterPath& path, const Key& key);
    static void Share(const QPainterPath& path, const Look& look);
    // Whether a sharing fill of the thread painted the look without keeping
    // it (its first paint); marks it painted.
    static bool PaintedShared(const QPainterPath& path, const Key& key);
    struct Shared;
    static Shared& SharedLooks();
    void Keep(Look look);

    Sharing m_sharing;

    // The look painted last and the one before it: a variant switch and
    // back finds both.
    std::array<Look, 2> m_looks;
    // The last two looks asked for. A look is kept once it is painted a
    // second time: a colour glide paints each colour once.
    std::array<Key, 2> m_seen;
};

} // namespace Ostrane::Controls
