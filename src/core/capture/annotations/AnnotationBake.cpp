#include "core/capture/annotations/AnnotationBake.h"

#include "base/util/Numeric.h"
#include "core/capture/annotations/AnnotationCoverageTile.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ArrowHeadGeometry.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/ArrowTemplateOutline.h"
#include "core/capture/annotations/BitmapPixels.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/BrushRasterizer.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/GaussianBlurHelper.h"
#include "core/capture/annotations/MosaicGrid.h"
#include "core/capture/annotations/PathFlattener.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightBitmapRenderer.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "core/capture/annotations/TextOutline.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr int Tile = AnnotationCoverageTile::TileSize;
constexpr QRgb White = 0xFFFFFFFF;
constexpr float MaxArrowThickness = 45.0f;
constexpr float NoteGap = 9.0f;
constexpr float MinFontSize = 6.0f;

template<typename Shape> std::shared_ptr<const Shape> As(const AnnotationShapePtr& shape, AnnotationShapeKind kind)
{
    if (!shape || shape->Kind() != kind)
        return nullptr;
    return std::static_pointer_cast<const Shape>(shape);
}

void BeginOrThrow(QPainter& painter, QImage& bitmap, const char* operation)
{
    if (!painter.begin(&bitmap))
        throw std::runtime_error(std::string(operation) + ": cannot draw into the bitmap");
}

FloatRect Intersect(const FloatRect& a, const FloatRect& b)
{
    return FloatRect::FromEdges(std::max(a.Left(), b.Left()), std::max(a.Top(), b.Top()),
                                std::min(a.Right(), b.Right()), std::min(a.Bottom(), b.Bottom()));
}

// Pixels (inclusive columns) of one row that a mark takes.
struct Span
{
    int Left;
    int Right;
};

// A pixel index from a coordinate, kept inside [low, high + 1] so that
// absurd marks (a damaged archive) cannot overflow.
int PixelIndex(double value, int low, int high)
{
    if (std::isnan(value))
        return low;
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high) + 1));
}

void AddMarkSpans(std::map<int, std::vector<Span>>& rows, const FloatRect& r, bool circle, const QRect& bounds)
{
    const auto columnAt = [&](double x) { return PixelIndex(x, bounds.left() - 1, bounds.right()); };
    const int top = PixelIndex(std::ceil(r.Top() - 0.5), bounds.top(), bounds.bottom());
    const int bottom = PixelIndex(std::ceil(r.Bottom() - 0.5), bounds.top() - 1, bounds.bottom()) - 1;
    const double cx = r.X + r.Width / 2.0;
    const double cy = r.Y + r.Height / 2.0;
    const double a = r.Width / 2.0;
    const double b = r.Height / 2.0;
    for (int y = top; y <= bottom; ++y) {
        int left = columnAt(std::ceil(r.Left() - 0.5));
        int right = columnAt(std::ceil(r.Right() - 0.5)) - 1;
        if (circle) {
            const double dy = (y + 0.5 - cy) / b;
            const double q = 1 - dy * dy;
            if (q < 0)
                continue;
            const double half = a * std::sqrt(q);
            left = columnAt(std::ceil(cx - half - 0.5));
            right = columnAt(std::floor(cx + half - 0.5));
        }
        left = std::max(left, bounds.left());
        right = std::min(right, bounds.right());
        if (left <= right)
            rows[y].push_back({left, right});
    }
}

// A copy of the pixels a pass may change under erasure marks, put back
// after the pass.
class ErasedPixels
{
public:
    ErasedPixels(const QImage& bitmap, const QRegion& region, const QRect& changeable)
        : m_region(region)
    {
        const QRect area = region.boundingRect().intersected(changeable);
        if (area.isEmpty())
            return;
        m_copy = bitmap.copy(area);
        if (m_copy.isNull())
            throw std::bad_alloc();
        m_origin = area.topLeft();
    }

    void Restore(QImage& bitmap) const
    {
        if (!m_copy.isNull())
            AnnotationBake::RestoreErasedPixels(bitmap, m_copy, m_origin, m_region);
    }

private:
    QRegion m_region;
    QImage m_copy;
    QPoint m_origin;
};

void BakeBlurPass(QImage& bitmap, const QRect& captureRect, const QRect& virtualScreenRect,
                  const QList<AnnotationShapePtr>& shapes, const AnnotationBake::ErasureList& erasers)
{
    for (const AnnotationShapePtr& shape : shapes) {
        const auto blur = As<BlurShape>(shape, AnnotationShapeKind::Blur);
        if (!blur)
            continue;
        const QList<ErasureMark> marks = AnnotationBake::ErasureMarksFor(erasers, blur->Id(), blur->Rect());
        std::optional<ErasedPixels> erased;
        if (!marks.isEmpty())
            erased.emplace(bitmap, AnnotationBake::CreateErasureRegion(marks, captureRect, bitmap.rect()),
                           AnnotationBake::BlurArea(bitmap, captureRect, *blur));
        AnnotationBake::ApplyBlurShape(bitmap, captureRect, virtualScreenRect, *blur);
        if (erased)
            erased->Restore(bitmap);
    }
}

void BakeSpotlightPass(QImage& bitmap, const QRect& captureRect, const QList<AnnotationShapePtr>& shapes,
                       const AnnotationBake::ErasureList& erasers)
{
    AnnotationBake::SpotlightList spotlights;
    QList<ErasureMark> marks;
    for (const AnnotationShapePtr& shape : shapes) {
        if (auto spotlight = As<SpotlightShape>(shape, AnnotationShapeKind::Spotlight)) {
            marks.append(AnnotationBake::ErasureMarksFor(erasers, spotlight->Id()));
            spotlights.append(std::move(spotlight));
        }
    }
    if (spotlights.isEmpty())
        return;
    std::optional<ErasedPixels> erased;
    if (!marks.isEmpty())
        erased.emplace(bitmap, AnnotationBake::CreateErasureRegion(marks, captureRect, bitmap.rect()), bitmap.rect());
    AnnotationBake::ApplySpotlightShapes(bitmap, captureRect, spotlights);
    if (erased)
        erased->Restore(bitmap);
}

void DrawVectorShape(QPainter& surface, const QRect& captureRect, const AnnotationShapePtr& shape)
{
    switch (shape->Kind()) {
    case AnnotationShapeKind::Stroke:
        AnnotationBake::RenderStroke(surface, captureRect, static_cast<const StrokeShape&>(*shape));
        break;
    case AnnotationShapeKind::Arrow:
        AnnotationBake::RenderArrow(surface, captureRect, static_cast<const ArrowShape&>(*shape));
        break;
    case AnnotationShapeKind::Rectangle:
        AnnotationBake::RenderAnnotationRectangle(surface, captureRect, static_cast<const RectangleShape&>(*shape));
        break;
    case AnnotationShapeKind::Counter:
        AnnotationBake::RenderCounter(surface, captureRect, static_cast<const CounterShape&>(*shape));
        break;
    default:
        break;
    }
}

bool IsVectorShape(AnnotationShapeKind kind)
{
    return kind == AnnotationShapeKind::Stroke || kind == AnnotationShapeKind::Arrow ||
           kind == AnnotationShapeKind::Rectangle || kind == AnnotationShapeKind::Counter;
}

void BakeVectorPass(QImage& bitmap, const QRect& captureRect, const QList<AnnotationShapePtr>& shapes,
                    const AnnotationBake::ErasureList& erasers)
{
    if (std::none_of(shapes.cbegin(), shapes.cend(), [](const auto& s) { return s && IsVectorShape(s->Kind()); }))
        return;
    QPainter surface;
    BeginOrThrow(surface, bitmap, "AnnotationBake.RenderAnnotationsToBitmap");
    surface.setRenderHint(QPainter::Antialiasing);
    const QRegion everything(bitmap.rect());
    for (const AnnotationShapePtr& shape : shapes) {
        if (!shape || !IsVectorShape(shape->Kind()))
            continue;
        const QList<ErasureMark> marks = AnnotationBake::ErasureMarksFor(erasers, shape->Id(), shape->Bounds());
        if (marks.isEmpty()) {
            DrawVectorShape(surface, captureRect, shape);
            continue;
        }
        // A hard-edged pixel set: erased edge pixels must not come back half drawn.
        const QRegion erased = AnnotationBake::CreateErasureRegion(marks, captureRect, bitmap.rect());
        surface.save();
        surface.setClipRegion(everything.subtracted(erased), Qt::IntersectClip);
        DrawVectorShape(surface, captureRect, shape);
        surface.restore();
    }
}

// Which areas the edges of a flattened path come near, by the bounding
// boxes of its segments (closing segments included).
class OutlineProximity
{
public:
    explicit OutlineProximity(const QPainterPath& flat)
    {
        QPointF start;
        QPointF previous;
        for (int i = 0; i < flat.elementCount(); ++i) {
            const QPainterPath::Element e = flat.elementAt(i);
            const QPointF p = e;
            if (e.isMoveTo()) {
                if (i > 0)
                    Add(previous, start);
                start = p;
            } else {
                Add(previous, p);
            }
            previous = p;
        }
        if (flat.elementCount() > 0)
            Add(previous, start);
    }

    bool Near(const QRectF& area, double reach) const
    {
        const QRectF grown = area.adjusted(-reach, -reach, reach, reach);
        return std::any_of(m_boxes.cbegin(), m_boxes.cend(), [&](const QRectF& box) {
            return box.left() <= grown.right() && grown.left() <= box.right() && box.top() <= grown.bottom() &&
                   grown.top() <= box.bottom();
        });
    }

private:
    void Add(const QPointF& a, const QPointF& b) { m_boxes.push_back(QRectF(a, b).normalized()); }

    std::vector<QRectF> m_boxes;
};

QColor FillColorOf(const RectangleShape& shape)
{
    const float alpha = std::clamp(shape.FillOpacity() * 255.0f, 0.0f, 255.0f);
    const QRgb c = shape.Color();
    return QColor(qRed(c), qGreen(c), qBlue(c), static_cast<int>(alpha));
}

} // namespace

void AnnotationBake::RenderAnnotationsToBitmap(QImage& bitmap, const QRect& captureRect, const QRect& virtualScreenRect,
                                               const AnnotationDocument* document)
{
    if (bitmap.isNull() || !document || document->Shapes().isEmpty())
        return;
    if (!BitmapPixels::IsDirect(bitmap.format()))
        bitmap.convertTo(QImage::Format_ARGB32_Premultiplied);

    const QList<AnnotationShapePtr> shapes = document->Shapes();
    ErasureList erasers;
    for (const AnnotationShapePtr& shape : shapes) {
        if (auto eraser = As<ErasureShape>(shape, AnnotationShapeKind::Erasure))
            erasers.append(std::move(eraser));
    }
    BakeBlurPass(bitmap, captureRect, virtualScreenRect, shapes, erasers);
    BakeSpotlightPass(bitmap, captureRect, shapes, erasers);
    BakeVectorPass(bitmap, captureRect, shapes, erasers);
}

QList<ErasureMark> AnnotationBake::ErasureMarksFor(const ErasureList& erasers, const QUuid& shapeId,
                                                   const std::optional<FloatRect>& restrictTo)
{
    QList<ErasureMark> marks;
    for (const auto& eraser : erasers) {
        if (!eraser || !eraser->TargetShapeIds().contains(shapeId))
            continue;
        for (const ErasureMark& mark : eraser->Marks()) {
            if (restrictTo) {
                const float reach = std::max(mark.Bounds.Width, mark.Bounds.Height);
                if (!mark.Bounds.IntersectsWith(restrictTo->Inflated(reach)))
                    continue;
            }
            marks.append(mark);
        }
    }
    return marks;
}

QRegion AnnotationBake::CreateErasureRegion(const QList<ErasureMark>& marks, const QRect& captureRect,
                                            const QRect& bitmapBounds)
{
    std::map<int, std::vector<Span>> rows;
    for (const ErasureMark& mark : marks) {
        if (!(mark.Bounds.Width > 0) || !(mark.Bounds.Height > 0))
            continue;
        AddMarkSpans(rows, ToLocalRect(mark.Bounds, captureRect), mark.IsCircle, bitmapBounds);
    }
    // Banded as QRegion wants it: bands in order, spans sorted, none
    // touching; consecutive rows with the same spans form one band.
    std::vector<QRect> rects;
    std::vector<Span> band;
    int bandTop = 0;
    int bandBottom = -2;
    const auto closeBand = [&] {
        for (const Span& span : band)
            rects.emplace_back(QPoint(span.Left, bandTop), QPoint(span.Right, bandBottom));
    };
    for (auto& [y, spans] : rows) {
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.Left < b.Left; });
        std::vector<Span> merged;
        for (const Span& span : spans) {
            if (!merged.empty() && span.Left <= merged.back().Right + 1)
                merged.back().Right = std::max(merged.back().Right, span.Right);
            else
                merged.push_back(span);
        }
        const bool same = y == bandBottom + 1 && merged.size() == band.size() &&
                          std::equal(merged.begin(), merged.end(), band.begin(), [](const Span& a, const Span& b) {
                              return a.Left == b.Left && a.Right == b.Right;
                          });
        if (same) {
            bandBottom = y;
            continue;
        }
        closeBand();
        band = std::move(merged);
        bandTop = bandBottom = y;
    }
    closeBand();
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

void AnnotationBake::RestoreErasedPixels(QImage& bitmap, const QImage& copy, QPoint copyOrigin, const QRegion& region)
{
    if (bitmap.isNull() || copy.isNull() || copy.format() != bitmap.format())
        return;
    const QRect copied = QRect(copyOrigin, copy.size()).intersected(bitmap.rect());
    const int bytesPerPixel = bitmap.depth() / 8;
    for (const QRect& rect : region) {
        const QRect r = rect.intersected(copied);
        if (r.isEmpty())
            continue;
        const auto length = static_cast<size_t>(r.width() * bytesPerPixel);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uchar* from = copy.constScanLine(y - copyOrigin.y()) + (r.left() - copyOrigin.x()) * bytesPerPixel;
            std::memcpy(bitmap.scanLine(y) + r.left() * bytesPerPixel, from, length);
        }
    }
}

FloatPoint AnnotationBake::ToLocalPoint(FloatPoint point, const QRect& captureRect)
{
    return {point.X - static_cast<float>(captureRect.x()), point.Y - static_cast<float>(captureRect.y())};
}

FloatRect AnnotationBake::ToLocalRect(const FloatRect& rect, const QRect& captureRect)
{
    const auto cx = static_cast<float>(captureRect.x());
    const auto cy = static_cast<float>(captureRect.y());
    const float x = rect.X - cx;
    const float y = rect.Y - cy;
    return {x, y, (rect.X + rect.Width - cx) - x, (rect.Y + rect.Height - cy) - y};
}

void AnnotationBake::RenderStroke(QPainter& surface, const QRect& captureRect, const StrokeShape& stroke)
{
    const BrushCoverage coverage = BrushRasterizer::Build(stroke);
    const float opacity = BrushRasterizer::GetInkOpacity(stroke);
    if (coverage.IsEmpty() || !(opacity > 0))
        return;
    BlitCoverage(surface, coverage, stroke.Color(), opacity, coverage.OriginX - captureRect.x(),
                 coverage.OriginY - captureRect.y());
}

void AnnotationBake::BlitCoverage(QPainter& surface, const BrushCoverage& coverage, QRgb color, float opacity, int x,
                                  int y)
{
    const QImage ink = BrushRasterizer::BakeBitmap(coverage, color, opacity);
    if (ink.isNull())
        return;
    surface.save();
    surface.setRenderHint(QPainter::SmoothPixmapTransform, false);
    surface.setCompositionMode(QPainter::CompositionMode_SourceOver);
    surface.drawImage(x, y, ink);
    surface.restore();
}

void AnnotationBake::RenderAnnotationRectangle(QPainter& surface, const QRect& captureRect, const RectangleShape& shape)
{
    const FloatRect local = ToLocalRect(shape.Rect(), captureRect);
    if (!(local.Width > 0) || !(local.Height > 0))
        return;
    QPen pen(QColor::fromRgba(shape.Color()), std::max(1.0f, shape.Thickness()), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    if (shape.LineStyle() == AnnotationLineStyle::DashLarge)
        pen.setDashPattern({4, 3});
    std::optional<QBrush> brush;
    if (shape.FillOpacity() > 0)
        brush = QBrush(FillColorOf(shape));

    const QRectF rect = local.ToQRectF();
    if (shape.ShapeKind() == ShapeAnnotationKind::Ellipse || !(shape.CornerRadius() > 0)) {
        surface.save();
        surface.setPen(pen);
        surface.setBrush(brush.value_or(QBrush(Qt::NoBrush)));
        if (shape.ShapeKind() == ShapeAnnotationKind::Ellipse)
            surface.drawEllipse(rect);
        else
            surface.drawRect(rect);
        surface.restore();
        return;
    }
    const float radius = std::clamp(shape.CornerRadius(), 0.0f, std::min(local.Width, local.Height) / 2);
    RenderAntialiasedShapePath(surface, CreateRoundedRectanglePath(rect, radius), pen, brush);
}

void AnnotationBake::RenderAntialiasedShapePath(QPainter& surface, const QPainterPath& shapePath, const QPen& pen,
                                                const std::optional<QBrush>& brush)
{
    const bool solid = pen.style() == Qt::SolidLine;
    const QPainterPath path = solid ? PathFlattener::Flatten(shapePath) : shapePath;
    const double halfPen = pen.style() == Qt::NoPen ? 0.0 : pen.widthF() / 2;
    const double grow = halfPen + 2;
    QRectF bounds = path.boundingRect().adjusted(-grow, -grow, grow, grow);
    const QRectF visible = surface.hasClipping()
                               ? surface.clipBoundingRect()
                               : QRectF(QPointF(0, 0), QSizeF(surface.device()->width(), surface.device()->height()));
    bounds = bounds.intersected(visible);
    if (bounds.isEmpty())
        return;

    const OutlineProximity outline(solid ? path : PathFlattener::Flatten(path));
    const double reach = (pen.joinStyle() == Qt::MiterJoin ? halfPen * std::max(1.0, pen.miterLimit()) : halfPen) + 1;
    AnnotationCoverageTile tile;
    QImage interior; // the resolved tile of the fill alone, once one was rendered
    surface.save();
    surface.setCompositionMode(QPainter::CompositionMode_SourceOver);
    surface.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int left = static_cast<int>(std::floor(bounds.left()));
    const int top = static_cast<int>(std::floor(bounds.top()));
    const double right = std::ceil(bounds.right());
    const double bottom = std::ceil(bounds.bottom());
    for (int ty = top; ty < bottom; ty += Tile) {
        for (int tx = left; tx < right; tx += Tile) {
            // A tile that no edge and no pen reaches is all outside the
            // shape (nothing to draw) or all inside its fill.
            const QRectF area(tx, ty, Tile, Tile);
            const bool clear = !outline.Near(area, reach);
            if (clear && (!brush || !path.contains(area.center())))
                continue;
            if (clear && !interior.isNull()) {
                surface.drawImage(tx, ty, interior);
                continue;
            }
            QPainter& samples = tile.Begin(tx, ty);
            if (brush)
                samples.fillPath(path, *brush);
            samples.strokePath(path, pen);
            tile.Resolve();
            tile.DrawTo(surface, tx, ty);
            if (clear && tile.IsUniform())
                interior = tile.Resolved().copy();
        }
    }
    surface.restore();
}

QPainterPath AnnotationBake::CreateRoundedRectanglePath(const QRectF& rect, float radius)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!(radius > 0)) {
        path.addRect(rect);
        return path;
    }
    const double d = std::min({2.0 * radius, rect.width(), rect.height()});
    const double l = rect.left();
    const double t = rect.top();
    const double r = rect.right();
    const double b = rect.bottom();
    // Clockwise on screen from the top-left corner, as four quarter circles.
    path.arcMoveTo(QRectF(l, t, d, d), 180);
    path.arcTo(QRectF(l, t, d, d), 180, -90);
    path.arcTo(QRectF(r - d, t, d, d), 90, -90);
    path.arcTo(QRectF(r - d, b - d, d, d), 0, -90);
    path.arcTo(QRectF(l, b - d, d, d), 270, -90);
    path.closeSubpath();
    return path;
}

QRect AnnotationBake::BlurArea(const QImage& bitmap, const QRect& captureRect, const BlurShape& shape)
{
    const FloatRect local = ToLocalRect(shape.Rect(), captureRect);
    const qint64 x = SaturatingRoundToInt(local.X);
    const qint64 y = SaturatingRoundToInt(local.Y);
    const qint64 right = std::min<qint64>(x + SaturatingRoundToInt(local.Width), bitmap.width());
    const qint64 bottom = std::min<qint64>(y + SaturatingRoundToInt(local.Height), bitmap.height());
    const qint64 left = std::max<qint64>(x, 0);
    const qint64 top = std::max<qint64>(y, 0);
    if (right <= left || bottom <= top)
        return {};
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

void AnnotationBake::ApplyBlurShape(QImage& bitmap, const QRect& captureRect, const QRect& virtualScreenRect,
                                    const BlurShape& shape)
{
    if (bitmap.isNull())
        return;
    const QRect area = BlurArea(bitmap, captureRect, shape);
    if (area.isEmpty() || shape.UiLevel() <= 0)
        return;
    if (shape.Mode() == BlurMode::Mosaic)
        ApplyMosaicShape(bitmap, area, captureRect, virtualScreenRect, shape);
    else
        GaussianBlurHelper::ApplyGaussianBlur(bitmap, area, shape.BlurRadius());
}

void AnnotationBake::ApplyMosaicShape(QImage& bitmap, const QRect& clippedRect, const QRect& captureRect,
                                      const QRect& virtualScreenRect, const BlurShape& shape)
{
    if (bitmap.isNull())
        return;
    if (!BitmapPixels::IsDirect(bitmap.format()))
        bitmap.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The grid is the virtual screen's, as on screen, wherever the crop starts.
    const QPoint gridOrigin = virtualScreenRect.topLeft() - captureRect.topLeft();
    MosaicGrid::Apply(bitmap, clippedRect, gridOrigin, std::max(2, shape.MosaicBlockSize()));
}

void AnnotationBake::ApplySpotlightShapes(QImage& bitmap, const QRect& captureRect, const SpotlightList& spotlights)
{
    if (bitmap.isNull() || spotlights.isEmpty())
        return;
    const int width = bitmap.width();
    const int height = bitmap.height();
    SpotlightBitmapRenderer::Render(bitmap, spotlights, [&](const SpotlightShape& spotlight, float offset) {
        return CreateSpotlightLocalPath(spotlight, captureRect, width, height, offset);
    });
}

std::optional<QPainterPath> AnnotationBake::CreateSpotlightLocalPath(const SpotlightShape& spotlight,
                                                                     const QRect& captureRect, int width, int height,
                                                                     float offset)
{
    const FloatRect visible = Intersect(ToLocalRect(spotlight.Rect(), captureRect),
                                        FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    const float least = 2 * std::abs(offset);
    if (!(visible.Width > least) || !(visible.Height > least))
        return std::nullopt;
    const QRectF grown = visible.Inflated(offset).ToQRectF();
    if (spotlight.ShapeKind() == SpotlightShapeKind::Ellipse) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addEllipse(grown);
        return path;
    }
    return CreateRoundedRectanglePath(grown, std::max(0.0f, offset + spotlight.CornerRadius()));
}

void AnnotationBake::RenderArrow(QPainter& surface, const QRect& captureRect, const ArrowShape& arrow)
{
    const FloatPoint start = ToLocalPoint(arrow.Start(), captureRect);
    const FloatPoint end = ToLocalPoint(arrow.End(), captureRect);
    const FloatPoint control = ToLocalPoint(arrow.Control(), captureRect);
    if (!(Distance(start, end) >= 1))
        return;
    const float thickness = std::clamp(arrow.Thickness(), 1.0f, MaxArrowThickness);
    const float k = std::sqrt(std::max(0.01f, arrow.Scale()));
    const bool bent = arrow.IsBent();

    if (ArrowTemplateOutline::UsesTemplate(arrow.Style())) {
        const ArrowTemplateOutline::Paths paths =
            bent ? ArrowTemplateOutline::Bent(start, end, control, thickness, arrow.Style(), k)
                 : ArrowTemplateOutline::Straight(start, end, thickness, arrow.Style(), k);
        const QColor color = QColor::fromRgba(arrow.Color());
        surface.fillPath(paths.Shaft, color);
        surface.fillPath(paths.Head, color);
        return;
    }
    const QList<ArrowPart> parts =
        bent ? ArrowHeadGeometry::BuildBent(start, control, end, thickness * k, k, arrow.Style(), true)
             : ArrowHeadGeometry::BuildStraight(start, end, thickness * k, k, arrow.Style(), true);
    for (const ArrowPart& part : parts)
        DrawArrowPart(surface, arrow.Color(), part);
}

void AnnotationBake::DrawArrowPart(QPainter& surface, QRgb color, const ArrowPart& part)
{
    if (part.Points.size() < 2)
        return;
    QPolygonF polygon;
    polygon.reserve(part.Points.size());
    for (const FloatPoint& p : part.Points)
        polygon.append(p.ToQPointF());

    surface.save();
    if (part.Kind == ArrowPartKind::Fill) {
        surface.setPen(Qt::NoPen);
        surface.setBrush(QColor::fromRgba(color));
        surface.drawPolygon(polygon);
    } else {
        surface.setPen(QPen(QColor::fromRgba(color), part.Width, Qt::SolidLine,
                            part.RoundCap ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin));
        surface.setBrush(Qt::NoBrush);
        if (part.Kind == ArrowPartKind::StrokeClosed)
            surface.drawPolygon(polygon);
        else
            surface.drawPolyline(polygon);
    }
    surface.restore();
}

void AnnotationBake::RenderCounter(QPainter& surface, const QRect& captureRect, const CounterShape& counter)
{
    const FloatRect glyph = ToLocalRect(AnnotationRenderOptions::GetCounterGlyphRect(counter), captureRect);
    if (!(glyph.Width > 0) || !(glyph.Height > 0))
        return;
    RenderCounterTail(surface, captureRect, counter);

    const QPainterPath outline =
        CreateRoundedRectanglePath(glyph.ToQRectF(), AnnotationRenderOptions::GetCounterGlyphCornerRadius(counter));
    const float outlineWidth = std::max(1.0f, counter.OutlineThickness());
    const QColor fill = QColor::fromRgba(counter.FillColor());
    switch (counter.Fill()) {
    case CounterFillMode::Solid:
        surface.fillPath(outline, fill);
        surface.strokePath(outline,
                           QPen(QColor::fromRgba(White), outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        break;
    case CounterFillMode::Outline:
        surface.strokePath(outline, QPen(fill, outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        break;
    case CounterFillMode::None:
        break;
    }

    const QString family = AnnotationRenderOptions::GetCounterFontFamilyName(counter.FontKind());
    const TextFont label{family, counter.IsBold(),
                         std::max(MinFontSize, AnnotationRenderOptions::GetCounterNumberFontSize(counter))};
    const double ascent = FontAscentRatio(label);
    const double lineSpacing = FontLineSpacingRatio(label);
    // One line box centred in the glyph.
    const double baseline = glyph.Y + glyph.Height / 2.0 - label.PixelSize * lineSpacing / 2 + label.PixelSize * ascent;
    DrawCounterText(surface, counter.Label(), label, Qt::AlignHCenter,
                    QRectF(glyph.X, baseline - label.PixelSize * ascent, glyph.Width, label.PixelSize * lineSpacing),
                    counter.TextColor(), counter.Fill() != CounterFillMode::Solid);

    if (counter.Note().isEmpty())
        return;
    const TextFont note{family, counter.IsBold(),
                        std::max(MinFontSize, AnnotationRenderOptions::GetCounterNoteFontSize(counter))};
    const double width = 2 * AnnotationRenderOptions::GetCounterTextWidth(counter.Note(), note.PixelSize) + 20;
    DrawCounterText(
        surface, counter.Note(), note, Qt::AlignLeft,
        QRectF(glyph.Right() + NoteGap, baseline - note.PixelSize * ascent, width, note.PixelSize * lineSpacing),
        counter.FillColor(), true);
}

void AnnotationBake::RenderCounterTail(QPainter& surface, const QRect& captureRect, const CounterShape& counter)
{
    QList<FloatPoint> points = AnnotationRenderOptions::GetCounterTailPoints(counter);
    if (points.size() < 2)
        return;
    for (FloatPoint& p : points)
        p = ToLocalPoint(p, captureRect);
    const float width = std::max(1.0f, AnnotationRenderOptions::GetCounterTailWidth(counter.Radius()));
    for (const ArrowPart& part : ArrowHeadGeometry::Build(points, width, 1.0f, counter.TailHead(), false))
        DrawArrowPart(surface, counter.FillColor(), part);
}

void AnnotationBake::DrawCounterText(QPainter& surface, const QString& text, const TextFont& font,
                                     Qt::Alignment alignment, const QRectF& layoutRect, QRgb color, bool outlined)
{
    if (text.isEmpty() || !(font.PixelSize > 0))
        return;
    const double baseline = layoutRect.top() + font.PixelSize * FontAscentRatio(font);
    double x = layoutRect.left();
    if (alignment & Qt::AlignHCenter)
        x += (layoutRect.width() - TextOutline::Advance(text, font.Family, font.Bold, font.PixelSize)) / 2;
    const QPainterPath path = TextOutline::Build(text, font.Family, font.Bold, font.PixelSize, QPointF(x, baseline));
    if (outlined) {
        surface.strokePath(path, QPen(QColor::fromRgba(White), std::max(1.0, 0.16 * font.PixelSize), Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
    }
    surface.fillPath(path, QColor::fromRgba(color));
}

double AnnotationBake::FontAscentRatio(const TextFont& font)
{
    return TextOutline::MetricsOf(font.Family, font.Bold).AscentRatio;
}

double AnnotationBake::FontLineSpacingRatio(const TextFont& font)
{
    return TextOutline::MetricsOf(font.Family, font.Bold).LineSpacingRatio;
}

} // namespace Ostrane::Core::Capture::Annotations
