#pragma once

#include "core/capture/annotations/ArrowPart.h"
#include "core/capture/annotations/BrushCoverage.h"
#include "core/capture/annotations/ErasureMark.h"
#include "core/capture/annotations/FloatRect.h"

#include <QBrush>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class QPainter;

namespace Ostrane::Core::Capture::Annotations {

class AnnotationDocument;
class ArrowShape;
class BlurShape;
class CounterShape;
class ErasureShape;
class RectangleShape;
class SpotlightShape;
class StrokeShape;

// Draws the shapes of a document for good into an image: a copied, saved or
// pinned capture, an annotated sticker, a recording overlay. Shape
// coordinates are image pixels of the capture; pixel (0, 0) of the bitmap is
// the capture rectangle's top-left corner, with no scaling. Runs on the
// calling thread and keeps no state; only a blur spreads its rows over the
// thread pool and waits for them.
class AnnotationBake
{
public:
    using ErasureList = QList<std::shared_ptr<const ErasureShape>>;
    using SpotlightList = QList<std::shared_ptr<const SpotlightShape>>;

    // A font for text drawn as outlines, at a fractional pixel size.
    struct TextFont
    {
        QString Family;
        bool Bold = false;
        double PixelSize = 0;
    };

    AnnotationBake() = delete;

    // Three passes, each in document order: blurs and mosaics, then all
    // spotlights, then strokes, arrows, rectangles and counters; erasers cut
    // their targets in every pass. Text layers are not drawn here: the
    // caller bakes them afterwards. The bitmap is a 32-bit image (RGB32,
    // ARGB32 or premultiplied; others become premultiplied). Nothing happens
    // for a null bitmap or a missing or empty document. Throws
    // std::runtime_error or std::bad_alloc when a drawing surface or a
    // working copy cannot be made; what was drawn until then stays.
    static void RenderAnnotationsToBitmap(QImage& bitmap, const QRect& captureRect, const QRect& virtualScreenRect,
                                          const AnnotationDocument* document);

    // Erasure.
    static QList<ErasureMark> ErasureMarksFor(const ErasureList& erasers, const QUuid& shapeId,
                                              const std::optional<FloatRect>& restrictTo = std::nullopt);
    // The pixels whose centre lies in a mark's rectangle or inscribed ellipse,
    // within bitmapBounds; overlapping marks form their union.
    static QRegion CreateErasureRegion(const QList<ErasureMark>& marks, const QRect& captureRect,
                                       const QRect& bitmapBounds);
    // Copies the pixels of copy (whose top-left lies at copyOrigin in the
    // bitmap) back into the bitmap inside the region, byte for byte.
    static void RestoreErasedPixels(QImage& bitmap, const QImage& copy, QPoint copyOrigin, const QRegion& region);

    // Shape space to bitmap space.
    static FloatPoint ToLocalPoint(FloatPoint point, const QRect& captureRect);
    static FloatRect ToLocalRect(const FloatRect& rect, const QRect& captureRect);

    // Brush strokes.
    static void RenderStroke(QPainter& surface, const QRect& captureRect, const StrokeShape& stroke);
    static void BlitCoverage(QPainter& surface, const BrushCoverage& coverage, QRgb color, float opacity, int x, int y);

    // Rectangles and ellipses.
    static void RenderAnnotationRectangle(QPainter& surface, const QRect& captureRect, const RectangleShape& shape);
    // 4x supersampled in 128-pixel tiles; a solid pen's path is flattened first.
    static void RenderAntialiasedShapePath(QPainter& surface, const QPainterPath& path, const QPen& pen,
                                           const std::optional<QBrush>& brush);
    // Four circular arcs; a radius beyond half the shorter side gives a
    // capsule or circle.
    static QPainterPath CreateRoundedRectanglePath(const QRectF& rect, float radius);

    // Blur and mosaic.
    static void ApplyBlurShape(QImage& bitmap, const QRect& captureRect, const QRect& virtualScreenRect,
                               const BlurShape& shape);
    static void ApplyMosaicShape(QImage& bitmap, const QRect& clippedRect, const QRect& captureRect,
                                 const QRect& virtualScreenRect, const BlurShape& shape);
    // The shape's rectangle in bitmap space, rounded and clipped to the bitmap.
    static QRect BlurArea(const QImage& bitmap, const QRect& captureRect, const BlurShape& shape);

    // Spotlights.
    static void ApplySpotlightShapes(QImage& bitmap, const QRect& captureRect, const SpotlightList& spotlights);
    static std::optional<QPainterPath> CreateSpotlightLocalPath(const SpotlightShape& spotlight,
                                                                const QRect& captureRect, int width, int height,
                                                                float offset);

    // Arrows and counters.
    static void RenderArrow(QPainter& surface, const QRect& captureRect, const ArrowShape& arrow);
    static void DrawArrowPart(QPainter& surface, QRgb color, const ArrowPart& part);
    static void RenderCounter(QPainter& surface, const QRect& captureRect, const CounterShape& counter);
    static void RenderCounterTail(QPainter& surface, const QRect& captureRect, const CounterShape& counter);
    // Text as filled outlines, first haloed in white when outlined; the layout
    // rectangle's top is the top of the first line.
    // Centred (Qt::AlignHCenter) or left-aligned.
    static void DrawCounterText(QPainter& surface, const QString& text, const TextFont& font, Qt::Alignment alignment,
                                const QRectF& layoutRect, QRgb color, bool outlined);
    // Fractions of the em height for the font's family and weight.
    static double FontAscentRatio(const TextFont& font);
    static double FontLineSpacingRatio(const TextFont& font);
};

} // namespace Ostrane::Core::Capture::Annotations
