#include "controls/annotations/SelectionHandlePainter.h"

#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace Ostrane::Controls {

using namespace Core::Capture::Annotations;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr double BoxHandle = 10.0;
constexpr double PointHandle = 12.0;
constexpr double ControlHandle = 14.0;
constexpr double ControlDot = 4.9;
constexpr double SpotlightGap = 3.0;

QPen Pen(QRgb color, double width)
{
    QPen pen(QColor::fromRgba(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QPen DashedPen()
{
    QPen pen = Pen(SelectionHandlePainter::SelectionBlue, 1.0);
    pen.setDashPattern({4.0, 4.0});
    pen.setDashOffset(0);
    return pen;
}

void Circle(QPainter& context, QPointF centre, double diameter, const QBrush& fill, const QPen& pen)
{
    context.setPen(pen);
    context.setBrush(fill);
    context.drawEllipse(centre, diameter / 2, diameter / 2);
}

void ControlPoint(QPainter& context, QPointF centre)
{
    Circle(context, centre, ControlHandle, QColor::fromRgba(SelectionHandlePainter::SelectionBlue), Pen(White, 2.0));
    Circle(context, centre, ControlDot, QColor::fromRgba(White), Qt::NoPen);
}

void BoxWithHandles(QPainter& context, const QRectF& outline, const QRectF& handles, QRgb color)
{
    context.setPen(Pen(color, 1.0));
    context.setBrush(Qt::NoBrush);
    context.drawRect(outline);
    const double l = handles.left(), t = handles.top(), r = handles.right(), b = handles.bottom();
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const std::array<QPointF, 8> points{QPointF(l, t), QPointF(cx, t), QPointF(r, t), QPointF(r, cy),
                                        QPointF(r, b), QPointF(cx, b), QPointF(l, b), QPointF(l, cy)};
    for (const QPointF& p : points)
        Circle(context, p, BoxHandle, QColor::fromRgba(White), Pen(color, 1.0));
}

void DrawBoxShape(QPainter& context, const FloatRect& stored, const AnnotationDipMapping& mapping, bool spotlight)
{
    const QRectF r = mapping.ToDip(stored);
    if (stored.IsEmpty() || !(r.width() > 0) || !(r.height() > 0))
        return;
    if (spotlight) {
        BoxWithHandles(context, r.adjusted(-SpotlightGap, -SpotlightGap, SpotlightGap, SpotlightGap), r,
                       SelectionHandlePainter::SpotlightBlue);
    } else {
        BoxWithHandles(context, r, r, SelectionHandlePainter::SelectionBlue);
    }
}

void DrawArrowHandles(QPainter& context, const ArrowShape& arrow, const AnnotationDipMapping& mapping)
{
    const QPointF start = mapping.ToDip(arrow.Start());
    const QPointF end = mapping.ToDip(arrow.End());
    const QPointF control = mapping.ToDip(arrow.Control());
    const QPen blue = Pen(SelectionHandlePainter::SelectionBlue, 1.0);
    Circle(context, start, PointHandle, QColor::fromRgba(White), blue);
    Circle(context, end, PointHandle, QColor::fromRgba(White), blue);
    ControlPoint(context, control);
    context.setPen(DashedPen());
    context.setBrush(Qt::NoBrush);
    context.drawLine(start, control);
    context.drawLine(control, end);
}

void DrawCounterHandles(QPainter& context, const CounterShape& counter, const AnnotationDipMapping& mapping)
{
    const QRectF g = mapping.ToDip(AnnotationRenderOptions::GetCounterGlyphRect(counter))
                         .adjusted(-SpotlightGap, -SpotlightGap, SpotlightGap, SpotlightGap);
    const double radius =
        std::clamp(mapping.Length(AnnotationRenderOptions::GetCounterGlyphCornerRadius(counter)) + SpotlightGap, 0.0,
                   std::min(g.width(), g.height()) / 2);
    context.setPen(Pen(SelectionHandlePainter::SelectionBlue, 1.5));
    context.setBrush(Qt::NoBrush);
    context.drawRoundedRect(g, radius, radius);

    if (!counter.Note().isEmpty()) {
        context.setPen(Pen(SelectionHandlePainter::SelectionBlue, 1.0));
        context.drawRect(mapping.ToDip(counter.NoteRect()).adjusted(-2, -2, 2, 2));
    }
    if (!counter.Tail() || !counter.TailShown())
        return;
    const QPointF anchor = mapping.ToDip(*counter.Tail());
    Circle(context, anchor, PointHandle, QColor::fromRgba(White), Pen(SelectionHandlePainter::SelectionBlue, 1.5));
    const QList<FloatPoint> tail = AnnotationRenderOptions::GetCounterTailPoints(counter);
    const std::optional<FloatPoint> control = AnnotationRenderOptions::GetCounterTailControlPoint(counter);
    if (tail.size() < 2 || !control)
        return;
    const QPointF k = mapping.ToDip(*control);
    context.setPen(DashedPen());
    context.setBrush(Qt::NoBrush);
    context.drawLine(mapping.ToDip(tail.front()), k);
    context.drawLine(k, anchor);
    ControlPoint(context, k);
}

} // namespace

void SelectionHandlePainter::Draw(QPainter& context, const AnnotationShape& shape, const AnnotationDipMapping& mapping)
{
    context.save();
    context.setRenderHint(QPainter::Antialiasing);
    switch (shape.Kind()) {
    case AnnotationShapeKind::Blur:
        DrawBoxShape(context, static_cast<const BlurShape&>(shape).Rect(), mapping, false);
        break;
    case AnnotationShapeKind::Rectangle:
        DrawBoxShape(context, static_cast<const RectangleShape&>(shape).Rect(), mapping, false);
        break;
    case AnnotationShapeKind::Spotlight:
        DrawBoxShape(context, static_cast<const SpotlightShape&>(shape).Rect(), mapping, true);
        break;
    case AnnotationShapeKind::Arrow:
        DrawArrowHandles(context, static_cast<const ArrowShape&>(shape), mapping);
        break;
    case AnnotationShapeKind::Counter:
        DrawCounterHandles(context, static_cast<const CounterShape&>(shape), mapping);
        break;
    case AnnotationShapeKind::Stroke:
        if (!shape.Bounds().IsEmpty()) {
            context.setPen(Pen(SelectionBlue, 1.0));
            context.setBrush(Qt::NoBrush);
            context.drawRect(mapping.ToDip(shape.Bounds()));
        }
        break;
    case AnnotationShapeKind::Erasure:
        break;
    }
    context.restore();
}

} // namespace Ostrane::Controls
