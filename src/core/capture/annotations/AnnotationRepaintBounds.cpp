#include "core/capture/annotations/AnnotationRepaintBounds.h"

#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterTextLayout.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"

#include <algorithm>

namespace Ostrane::Core::Capture::Annotations {

namespace {

// The largest handle is a 14-unit circle with a 2-unit pen.
constexpr double HandleReach = 8.0;
constexpr double SpotlightOutlineGap = 3.0;

QRectF Grown(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

QRectF PointsArea(std::initializer_list<QPointF> points)
{
    QRectF area;
    for (const QPointF& p : points)
        area = area.isNull() ? QRectF(p, QSizeF(0, 0)) : area.united(QRectF(p, QSizeF(0, 0)));
    return area;
}

QRectF CounterArea(const CounterShape& counter, const AnnotationDipMapping& mapping)
{
    const QRectF glyph = mapping.ToDip(AnnotationRenderOptions::GetCounterGlyphRect(counter));
    QRectF area = mapping.ToDip(counter.Bounds());
    if (!(glyph.width() > 0) || !(glyph.height() > 0))
        return area;
    const double outline = std::max(1.0, mapping.Length(counter.OutlineThickness()));
    area = area.united(Grown(glyph, outline));
    const CounterTextLayout layout = CounterTextLayout::Of(counter, glyph, mapping.Scale);
    area = area.united(layout.Label.Area(CounterTextLayout::HaloWidth(layout.Label.PixelSize)));
    if (layout.Note)
        area = area.united(layout.Note->Area(CounterTextLayout::HaloWidth(layout.Note->PixelSize)));
    const double tail = std::max(1.0, mapping.Length(AnnotationRenderOptions::GetCounterTailWidth(counter.Radius())));
    return Grown(area, tail);
}

} // namespace

QRectF AnnotationRepaintBounds::ShapeArea(const AnnotationShape& shape, const AnnotationDipMapping& mapping)
{
    QRectF area;
    switch (shape.Kind()) {
    case AnnotationShapeKind::Rectangle: {
        const auto& rectangle = static_cast<const RectangleShape&>(shape);
        area = Grown(mapping.ToDip(rectangle.Rect()), std::max(1.0, mapping.Length(rectangle.Thickness())) / 2);
        break;
    }
    case AnnotationShapeKind::Spotlight: {
        const auto& spotlight = static_cast<const SpotlightShape&>(shape);
        area = Grown(mapping.ToDip(spotlight.Rect()), std::max(1.0, mapping.Length(spotlight.StrokeThickness())) / 2);
        break;
    }
    case AnnotationShapeKind::Blur:
        // The stand-in box's 2-unit pen straddles the edge.
        area = Grown(mapping.ToDip(static_cast<const BlurShape&>(shape).Rect()), 1.0);
        break;
    case AnnotationShapeKind::Counter:
        area = CounterArea(static_cast<const CounterShape&>(shape), mapping);
        break;
    case AnnotationShapeKind::Stroke:
        // A raster starts on whole pixels and a dragged one moves by whole pixels.
        area = Grown(mapping.ToDip(shape.Bounds()), mapping.Length(2.0));
        break;
    case AnnotationShapeKind::Arrow:
    case AnnotationShapeKind::Erasure:
        area = mapping.ToDip(shape.Bounds());
        break;
    }
    return Grown(area, Margin);
}

QRectF AnnotationRepaintBounds::HandlesArea(const AnnotationShape& shape, const AnnotationDipMapping& mapping)
{
    QRectF area;
    switch (shape.Kind()) {
    case AnnotationShapeKind::Rectangle:
    case AnnotationShapeKind::Blur:
    case AnnotationShapeKind::Stroke:
        area = mapping.ToDip(shape.Bounds());
        break;
    case AnnotationShapeKind::Spotlight:
        area = Grown(mapping.ToDip(shape.Bounds()), SpotlightOutlineGap);
        break;
    case AnnotationShapeKind::Arrow: {
        const auto& arrow = static_cast<const ArrowShape&>(shape);
        area = PointsArea({mapping.ToDip(arrow.Start()), mapping.ToDip(arrow.End()), mapping.ToDip(arrow.Control())});
        break;
    }
    case AnnotationShapeKind::Counter: {
        const auto& counter = static_cast<const CounterShape&>(shape);
        area = Grown(mapping.ToDip(AnnotationRenderOptions::GetCounterGlyphRect(counter)), SpotlightOutlineGap);
        if (!counter.Note().isEmpty())
            area = area.united(mapping.ToDip(counter.NoteRect()));
        if (counter.Tail() && counter.TailShown()) {
            area = area.united(PointsArea({mapping.ToDip(*counter.Tail())}));
            if (const auto control = AnnotationRenderOptions::GetCounterTailControlPoint(counter))
                area = area.united(PointsArea({mapping.ToDip(*control)}));
        }
        break;
    }
    case AnnotationShapeKind::Erasure:
        return {};
    }
    return Grown(area, HandleReach + Margin);
}

} // namespace Ostrane::Core::Capture::Annotations
