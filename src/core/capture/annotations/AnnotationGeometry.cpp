#include "core/capture/annotations/AnnotationGeometry.h"

#include "base/util/Numeric.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"
#include "core/capture/selection/HandleDirection.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Ostrane::Core::Capture::Annotations {

FloatRect AnnotationGeometry::NormalizeRect(FloatPoint a, FloatPoint b)
{
    const float x = std::min(a.X, b.X);
    const float y = std::min(a.Y, b.Y);
    return {x, y, std::max(a.X, b.X) - x, std::max(a.Y, b.Y) - y};
}

FloatRect AnnotationGeometry::SquareFromDrag(FloatPoint start, FloatPoint current,
                                             const std::optional<FloatRect>& bounds)
{
    const float dx = current.X - start.X;
    const float dy = current.Y - start.Y;
    const float sx = dx < 0 ? -1.0f : 1.0f;
    const float sy = dy < 0 ? -1.0f : 1.0f;
    float side = std::min(std::abs(dx), std::abs(dy));
    if (bounds) {
        const float roomX = sx > 0 ? bounds->Right() - start.X : start.X - bounds->X;
        const float roomY = sy > 0 ? bounds->Bottom() - start.Y : start.Y - bounds->Y;
        side = std::min({side, std::max(0.0f, roomX), std::max(0.0f, roomY)});
    }
    return NormalizeRect(start, {start.X + sx * side, start.Y + sy * side});
}

FloatPoint AnnotationGeometry::SnapStraightLine(FloatPoint start, FloatPoint end)
{
    const double dx = static_cast<double>(end.X) - start.X;
    const double dy = static_cast<double>(end.Y) - start.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 1)
        return end;
    const double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    const int snapped = static_cast<int>(RoundHalfEven(degrees / 45.0)) * 45;
    const int angle = ((snapped % 360) + 360) % 360;
    const double c = length / std::numbers::sqrt2;
    const auto at = [&](double ux, double uy) {
        return FloatPoint{static_cast<float>(start.X + ux), static_cast<float>(start.Y + uy)};
    };
    switch (angle) {
    case 0:
        return at(length, 0);
    case 45:
        return at(c, c);
    case 90:
        return at(0, length);
    case 135:
        return at(-c, c);
    case 180:
        return at(-length, 0);
    case 225:
        return at(-c, -c);
    case 270:
        return at(0, -length);
    default:
        return at(c, -c); // 315
    }
}

FloatRect AnnotationGeometry::ResizeRect(const FloatRect& rect, HandleDirection handle, float dx, float dy)
{
    float left = rect.Left();
    float top = rect.Top();
    float right = rect.Right();
    float bottom = rect.Bottom();
    MoveHandleEdges(handle, dx, dy, left, top, right, bottom);
    return NormalizeRect({left, top}, {right, bottom});
}

FloatRect AnnotationGeometry::ClampRect(const FloatRect& rect, const FloatRect& bounds)
{
    if (bounds.Width < 0 || bounds.Height < 0)
        throw std::invalid_argument("bounds");
    const auto clampX = [&](float x) { return std::clamp(x, bounds.X, bounds.Right()); };
    const auto clampY = [&](float y) { return std::clamp(y, bounds.Y, bounds.Bottom()); };
    return NormalizeRect({clampX(rect.Left()), clampY(rect.Top())}, {clampX(rect.Right()), clampY(rect.Bottom())});
}

FloatRect AnnotationGeometry::TranslateAndClampRect(const FloatRect& rect, float dx, float dy,
                                                    const std::optional<FloatRect>& bounds)
{
    float x = rect.X + dx;
    float y = rect.Y + dy;
    if (!bounds)
        return {x, y, rect.Width, rect.Height};
    x = bounds->Width < rect.Width ? bounds->X : std::clamp(x, bounds->X, bounds->Right() - rect.Width);
    y = bounds->Height < rect.Height ? bounds->Y : std::clamp(y, bounds->Y, bounds->Bottom() - rect.Height);
    return {x, y, std::min(rect.Width, bounds->Width), std::min(rect.Height, bounds->Height)};
}

FloatRect AnnotationGeometry::ResizeAndClampRect(const FloatRect& rect, HandleDirection handle, float dx, float dy,
                                                 const std::optional<FloatRect>& bounds, float minimum)
{
    FloatRect r = ResizeRect(rect, handle, dx, dy);
    if (bounds)
        r = ClampRect(r, *bounds);
    if (r.Width < minimum || r.Height < minimum)
        return rect;
    return r;
}

FloatRect AnnotationGeometry::EditedRect(const FloatRect& rect, const AnnotationEditTarget& target, float dx, float dy)
{
    if (target.Kind == AnnotationEditKind::Resize)
        return ResizeRect(rect, target.Handle, dx, dy);
    return {rect.X + dx, rect.Y + dy, rect.Width, rect.Height};
}

FloatPoint AnnotationGeometry::Offset(FloatPoint point, float dx, float dy)
{
    return {point.X + dx, point.Y + dy};
}

namespace {

template<typename Shape> const Shape& As(const AnnotationShapePtr& shape)
{
    return static_cast<const Shape&>(*shape);
}

AnnotationShapePtr EditArrow(const ArrowShape& start, const ArrowShape& current, AnnotationEditKind kind, FloatPoint d)
{
    FloatPoint from = start.Start();
    FloatPoint to = start.End();
    FloatPoint control = start.Control();
    // The bend follows an end by half the drag, so a straight arrow stays straight.
    switch (kind) {
    case AnnotationEditKind::ArrowStart:
        from = from + d;
        control = control + d / 2;
        break;
    case AnnotationEditKind::ArrowEnd:
        to = to + d;
        control = control + d / 2;
        break;
    case AnnotationEditKind::ArrowBend:
        control = control + d;
        break;
    default:
        from = from + d;
        to = to + d;
        control = control + d;
        break;
    }
    return std::make_shared<const ArrowShape>(from, to, control, current.Color(), current.Thickness(), current.Scale(),
                                              current.Style(), current.Id());
}

AnnotationShapePtr EditCounter(const CounterShape& start, const CounterShape& current, AnnotationEditKind kind,
                               FloatPoint d)
{
    if (kind == AnnotationEditKind::CounterTail) {
        const FloatPoint anchor = start.Tail().value_or(start.Center()) + d;
        std::optional<FloatPoint> control;
        if (start.TailControl())
            control = *start.TailControl() + d / 2;
        return current.WithTail(anchor, control);
    }
    if (kind == AnnotationEditKind::CounterTailBend) {
        std::optional<FloatPoint> control = AnnotationRenderOptions::GetCounterTailControlPoint(start);
        if (control)
            control = *control + d;
        return current.WithTailControl(control);
    }
    return current.Translated(d.X, d.Y);
}

AnnotationShapePtr EditSpotlight(const SpotlightShape& start, const SpotlightShape& current,
                                 const AnnotationEditTarget& target, FloatPoint d,
                                 const std::optional<FloatRect>& bounds)
{
    const FloatRect base = bounds ? AnnotationGeometry::ClampRect(start.Rect(), *bounds) : start.Rect();
    const FloatRect rect = target.Kind == AnnotationEditKind::Resize
                               ? AnnotationGeometry::ResizeAndClampRect(base, target.Handle, d.X, d.Y, bounds,
                                                                        AnnotationGeometry::MinSpotlightSize)
                               : AnnotationGeometry::TranslateAndClampRect(base, d.X, d.Y, bounds);
    return current.WithRect(rect);
}

} // namespace

AnnotationShapePtr AnnotationGeometry::EditShape(const AnnotationShapePtr& startShape,
                                                 const AnnotationShapePtr& currentShape,
                                                 const AnnotationEditTarget& target, FloatPoint startPoint,
                                                 FloatPoint currentPoint, const std::optional<FloatRect>& bounds)
{
    if (!startShape || !currentShape || startShape->Kind() != currentShape->Kind())
        return nullptr;
    const FloatPoint d = currentPoint - startPoint;
    switch (startShape->Kind()) {
    case AnnotationShapeKind::Arrow:
        return EditArrow(As<ArrowShape>(startShape), As<ArrowShape>(currentShape), target.Kind, d);
    case AnnotationShapeKind::Rectangle: {
        const auto& current = As<RectangleShape>(currentShape);
        return std::make_shared<const RectangleShape>(
            EditedRect(As<RectangleShape>(startShape).Rect(), target, d.X, d.Y), current.Color(), current.Thickness(),
            current.ShapeKind(), current.LineStyle(), current.CornerRadius(), current.FillOpacity(), current.Id());
    }
    case AnnotationShapeKind::Blur:
        return As<BlurShape>(currentShape).WithRect(EditedRect(As<BlurShape>(startShape).Rect(), target, d.X, d.Y));
    case AnnotationShapeKind::Counter:
        return EditCounter(As<CounterShape>(startShape), As<CounterShape>(currentShape), target.Kind, d);
    case AnnotationShapeKind::Stroke: {
        const auto& current = As<StrokeShape>(currentShape);
        const StrokeShape restyled(As<StrokeShape>(startShape).Points(), current.Color(), current.Thickness(),
                                   current.Profile(), current.LineStyle(), current.Id());
        return restyled.Translate(d.X, d.Y);
    }
    case AnnotationShapeKind::Spotlight:
        return EditSpotlight(As<SpotlightShape>(startShape), As<SpotlightShape>(currentShape), target, d, bounds);
    case AnnotationShapeKind::Erasure:
        break;
    }
    return nullptr;
}

AnnotationShapePtr AnnotationGeometry::Translate(const AnnotationShapePtr& shape, float dx, float dy,
                                                 const std::optional<FloatRect>& bounds)
{
    return EditShape(shape, shape, {AnnotationEditKind::Move, HandleDirection::None}, {0, 0}, {dx, dy}, bounds);
}

} // namespace Ostrane::Core::Capture::Annotations
