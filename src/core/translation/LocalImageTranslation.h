#pragma once

#include "core/capture/ocr/OcrLineRegion.h"
#include "core/translation/BackgroundProfile.h"
#include "core/translation/DrawPlan.h"
#include "platform/native/InvalidOperationError.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextOption>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <utility>
#include <vector>

class QPaintDevice;

namespace Ostrane::Core {

class TranslationService;
struct ImageTranslationResult;

// The translations do not pair up with the recognised lines, so none of
// them can be written back.
class TranslationRegionMismatchError : public Platform::InvalidOperationError
{
public:
    TranslationRegionMismatchError()
        : Platform::InvalidOperationError(QStringLiteral("翻译区域对应关系不完整，请重试"))
    {}
};

// Typesets the translations of a picture's recognised lines back into the
// picture: in the old line's place over the repaired background, widened into
// blank background around it, or on a small backing panel in the local
// background colour. Static and stateless; every call runs on the caller's
// thread and owns everything it makes. Pixel arrays are ARGB (alpha in the
// top byte), row-major, stride = width; rectangles are picture pixels.
class LocalImageTranslation
{
public:
    using Regions = QList<Capture::OcrLineRegion>;

    // What Render reports: lines laid out in a rectangle other than their
    // recognised box, and lines not written back.
    struct RenderCounts
    {
        int Expanded = 0;
        int Skipped = 0;

        bool operator==(const RenderCounts& other) const = default;
    };

    // Lines wrapped to fit a rectangle and the widest line's width.
    struct FittedLines
    {
        QStringList Lines;
        float Widest = 0;
    };

    static constexpr int FontSizeCount = 8;
    static constexpr auto FallbackFamily = u"Microsoft YaHei UI";
    // Every measuring and drawing surface counts 96 dots per inch, so that
    // a point size of 0.75 x n is n pixels.
    static constexpr int SurfaceDotsPerMeter = 3780;

    // Recognises the lines of a bitmap, in its pixels.
    using Recognizer = std::function<QFuture<Regions>(const QImage& bitmap)>;

    // Larger pictures are refused before a pixel is decoded.
    static constexpr qint64 MaxPixels = 40'000'000;
    // Pictures wider or taller than these are recognised in tiles.
    static constexpr int WholeWidthLimit = 2048;
    static constexpr int WholeHeightLimit = 3072;
    static constexpr int TileSize = 1600;
    static constexpr int TileOverlap = 64;
    static constexpr float MinConfidence = 0.65f;
    // A clipped line narrower or lower than this is noise.
    static constexpr double MinLineExtent = 4;
    // Lines of two tiles with the same text and more overlap are one line.
    static constexpr double DuplicateOverlap = 0.5;

    static inline const QString TooManyPixelsMessage = QStringLiteral("图片像素过多，请分段翻译");
    static inline const QString TranslationFailedMessage = QStringLiteral("图片文字翻译失败");
    static inline const QString NothingFitsMessage = QStringLiteral("译文无法放入图片现有空白，请使用图片到文本");
    static inline const QString ProcessingFailedMessage = QStringLiteral("本机图片处理失败，请重试或使用图片到文本");

    LocalImageTranslation() = delete;

    // --- Translating a picture ---

    // Decodes the picture, recognises its lines in tiles, translates every
    // distinct line once in the resolved language pair and typesets the
    // translations back; a PNG of the same size out. Every failure is a
    // failed result; only OperationCanceledError leaves it. Started on a
    // thread with an event loop, which only awaits: decoding, tile copies,
    // drawing and encoding run on pool jobs, the recognition where the
    // recognizer puts it.
    static QFuture<ImageTranslationResult> TranslateAsync(const QByteArray& bytes,
                                                          std::shared_ptr<const TranslationService> service,
                                                          Recognizer recognize, std::stop_token cancel = {});

    // The bitmap's lines, recognised whole or in overlapping tiles one after
    // another, moved into bitmap pixels, without weak, blank, tiny and
    // duplicate lines, sorted by top then left. Index is the acceptance order.
    static QFuture<Regions> RecognizeTiledAsync(const QImage& bitmap, Recognizer recognize,
                                                std::stop_token cancel = {});

    // The points moved by (dx, dy); none stays none.
    static std::optional<QList<QPointF>> Shift(const std::optional<QList<QPointF>>& points, double dx, double dy);
    // The values plus dx; none stays none.
    static std::optional<QList<float>> ShiftX(const std::optional<QList<float>>& values, double dx);
    static ImageTranslationResult Fail(const QString& message);

    // --- Drawing ---

    // Writes translations[i] for every regions[i] into the bitmap (32-bit
    // ARGB, width x height) and its pixel array. Throws
    // TranslationRegionMismatchError when the counts differ, before anything
    // is drawn, and OperationCanceledError when the token fires.
    static RenderCounts Render(QImage& bitmap, std::span<quint32> pixels, const Regions& regions,
                               const QStringList& translations, const QString& targetLanguage,
                               std::stop_token cancel = {});

    // The family for the target language among the installed ones.
    static QString ResolveFontFamily(const QString& languageCode);
    static QString ResolveFontFamily(const QString& languageCode, const QStringList& installedFamilies);

    // How every line is laid out when drawn: at the left and top of its
    // position, on one line, never clipped by the layout itself.
    static QTextOption NewTextFormat();

    // Puts the array's pixel back wherever it is not fully opaque, so that
    // drawing never changes a translucent or transparent pixel.
    static void RestoreAlpha(QImage& bitmap, std::span<const quint32> pixels);

    // --- Pixels ---

    // The bitmap as an ARGB array of width x height entries.
    static std::vector<quint32> ReadPixels(const QImage& bitmap);
    // Copies the array into the bitmap, which becomes 32-bit ARGB.
    static void WritePixels(QImage& bitmap, std::span<const quint32> pixels);
    // Intersection over union; 0 when the union has no area.
    static double Overlap(const QRectF& a, const QRectF& b);

    // --- Layout search ---

    // The translation in the box itself, else widened into blank background
    // beside, above or below it; no panel.
    static std::optional<DrawPlan> Layout123(const QPaintDevice& surface, const QString& family,
                                             const BackgroundProfile& profile, const QString& text, const QRectF& box,
                                             const Regions& regions, int index, const QList<DrawPlan>& plans,
                                             std::span<const quint32> pixels, int width, int height);
    // The translation on a backing panel grown from the box into the free
    // room around it.
    static std::optional<DrawPlan> LayoutPanel(const QPaintDevice& surface, const QString& family,
                                               const BackgroundProfile& profile, const QString& text, const QRectF& box,
                                               const Regions& regions, int index, const QList<DrawPlan>& plans,
                                               int width, int height);

    // Eight candidate pixel sizes for a box of height basis, largest first.
    static std::array<float, FontSizeCount> FontSizes(float basis);
    // A plan whose Bounds is rect, at the given pixel size, or none.
    static std::optional<DrawPlan> FitAtSize(const QPaintDevice& surface, const QString& family, const QString& text,
                                             const QRectF& rect, float size, const QColor& color);
    // The text on two or more lines of even length inside rect, or none.
    static std::optional<FittedLines> WrapFitted(const QFontMetricsF& metrics, const QString& text, const QRectF& rect,
                                                 float lineHeight);
    // The plan shrunk to what its text needs (never below the box) and moved
    // as close to the box's top-left corner as its Bounds allow.
    static DrawPlan PlaceNearSource(const DrawPlan& plan, const QRectF& box);
    // Every other region's box in region order, then every plan's Occupied.
    static QList<QRectF> BlockedRects(const Regions& regions, int index, const QList<DrawPlan>& plans);
    static QRectF BorrowHorizontally(std::span<const quint32> pixels, int width, int height,
                                     const BackgroundProfile& profile, const QRectF& rect, const QRectF& box,
                                     const Regions& regions, int index, const QList<DrawPlan>& plans, bool leftwards);
    static QRectF BorrowVertically(std::span<const quint32> pixels, int width, int height,
                                   const BackgroundProfile& profile, const QRectF& rect, const QRectF& box,
                                   const Regions& regions, int index, const QList<DrawPlan>& plans);
    // The free room around the box, keeping 2 pixels from every obstacle on
    // its rows and columns; never smaller than the box.
    static QRectF PanelRoom(const QRectF& box, const QList<QRectF>& obstacles, int width, int height);
    // The area with the obstacle cut out on the side that loses the least
    // while still holding required; none when no side does.
    static std::optional<QRectF> TrimOutOf(const QRectF& area, const QRectF& obstacle, const QRectF& required);

    // A regular face of the family at a fractional pixel size.
    static QFont MakeFont(const QString& family, float pixelSize);
    // A 1 x 1 surface at 96 dpi for measuring text.
    static QImage NewMeasuringSurface();
};

} // namespace Ostrane::Core
