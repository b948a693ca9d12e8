#pragma once

#include <QImage>
#include <QPoint>
#include <QRgba64>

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
// opacity, source-over; elsewhere the path is filled as before.
class CachedPathFill
{
public:
    // The path must be the one of the last fill until Reset.
    void Fill(QPainter& painter, const QPainterPath& path, const QBrush& brush);
    // The path changed.
    void Reset()
    {
        m_image = QImage();
        m_painted = false;
    }
    bool HoldsImage() const { return !m_image.isNull(); }

    // Whether an image drawn at whole pixels blends as painting there would.
    static bool BlitsExactly(const QPainter& painter);

private:
    QImage m_image;
    QPoint m_origin;
    QRgba64 m_color;
    bool m_antialiased = false;
    // A look is kept once it is painted twice: a colour glide paints each
    // colour once.
    QRgba64 m_lastColor;
    bool m_lastAntialiased = false;
    bool m_painted = false;
};

} // namespace Ostrane::Controls
