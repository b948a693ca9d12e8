#include "core/capture/annotations/ArrowTemplateOutline.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr int BentOutlineSamples = 40;

struct TailEdges
{
    float Left;
    float Right;
};

// Sharp starts with a flat tail 10 units wide, Designed in a point.
TailEdges TailEdgesOf(ArrowAnnotationStyle style)
{
    return style == ArrowAnnotationStyle::Sharp ? TailEdges{40, 60} : TailEdges{50, 50};
}

// Grid point: p along the direction u from the base, q across with 50 on the axis.
struct Grid
{
    FloatPoint Base;
    FloatPoint U;
    float Along;
    float Across;

    QPointF At(float p, float q) const
    {
        const FloatPoint n{-U.Y, U.X};
        return (Base + U * (p * Along) + n * ((q - 50) * Across)).ToQPointF();
    }
};

QPainterPath HeadPath(const Grid& head, ArrowAnnotationStyle style)
{
    QPolygonF polygon;
    if (style == ArrowAnnotationStyle::Designed)
        polygon << head.At(50, 50);
    polygon << head.At(20, 20) << head.At(100, 50) << head.At(20, 80);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

} // namespace

ArrowTemplateOutline::Paths ArrowTemplateOutline::Straight(FloatPoint start, FloatPoint end, float thickness,
                                                           ArrowAnnotationStyle style, float headScale)
{
    const float length = Distance(start, end);
    if (!(length >= 1))
        return {};
    const float h = headScale;
    const FloatPoint u = (end - start) / length;
    const float x = std::clamp(thickness, 0.5f, 45.0f);
    const TailEdges tail = TailEdgesOf(style);

    const Grid shaft{start, u, std::max(1.0f, length - 25 * h) / 100, h / 2};
    QPainterPath shaftPath(shaft.At(0, tail.Left));
    shaftPath.quadTo(shaft.At(50, 50 - x), shaft.At(100, 35));
    shaftPath.lineTo(shaft.At(100, 65));
    shaftPath.quadTo(shaft.At(50, 50 + x), shaft.At(0, tail.Right));
    shaftPath.closeSubpath();

    const Grid head{start + u * (length - 50 * h), u, h / 2, h / 2};
    return {shaftPath, HeadPath(head, style)};
}

ArrowTemplateOutline::Paths ArrowTemplateOutline::Bent(FloatPoint start, FloatPoint end, FloatPoint control,
                                                       float thickness, ArrowAnnotationStyle style, float headScale)
{
    const float h = headScale;
    FloatPoint direction = (end - control) * 2;
    if (direction.Length() < 0.001f)
        direction = end - start;
    const float directionLength = direction.Length();
    if (!(directionLength >= 0.001f))
        return {};
    const FloatPoint u = direction / directionLength;

    const float x = std::clamp(thickness, 0.5f, 45.0f);
    const float upper = 50 - x;
    const float lower = 50 + x;
    const TailEdges tail = TailEdgesOf(style);
    const float across = 50 * h / 100;

    QPolygonF left;
    QPolygonF right;
    for (int i = 0; i < BentOutlineSamples; ++i) {
        const float t = static_cast<float>(i) / (BentOutlineSamples - 1);
        const float l = 1 - t;
        const FloatPoint b = start * (l * l) + control * (2 * l * t) + end * (t * t);
        const FloatPoint d = (control - start) * (2 * l) + (end - control) * (2 * t);
        const float dLength = d.Length();
        const FloatPoint n = dLength > 0.001f ? FloatPoint{-d.Y / dLength, d.X / dLength} : FloatPoint{};
        const float qLeft = l * l * tail.Left + 2 * l * t * upper + t * t * 35;
        const float qRight = l * l * tail.Right + 2 * l * t * lower + t * t * 65;
        left << (b + n * ((qLeft - 50) * across)).ToQPointF();
        right << (b + n * ((qRight - 50) * across)).ToQPointF();
    }
    QPolygonF outline = left;
    for (qsizetype i = right.size() - 1; i >= 0; --i)
        outline << right[i];
    QPainterPath shaftPath;
    shaftPath.addPolygon(outline);
    shaftPath.closeSubpath();

    const Grid head{end - u * (25 * h), u, h / 2, h / 2};
    return {shaftPath, HeadPath(head, style)};
}

} // namespace Ostrane::Core::Capture::Annotations
