#pragma once

#include "core/capture/annotations/FloatPoint.h"

#include <QRectF>

#include <algorithm>
#include <iterator>

namespace Ostrane::Core::Capture::Annotations {

// An axis-aligned rectangle in image pixels, single precision, with its
// left/top edge at X/Y. Width and height may be negative until normalised.
struct FloatRect
{
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    constexpr FloatRect() = default;
    constexpr FloatRect(float x, float y, float width, float height)
        : X(x)
        , Y(y)
        , Width(width)
        , Height(height)
    {}

    static constexpr FloatRect FromEdges(float left, float top, float right, float bottom)
    {
        return {left, top, right - left, bottom - top};
    }

    constexpr float Left() const { return X; }
    constexpr float Top() const { return Y; }
    constexpr float Right() const { return X + Width; }
    constexpr float Bottom() const { return Y + Height; }
    constexpr FloatPoint Center() const { return {X + Width / 2, Y + Height / 2}; }

    // True for a rectangle without area, as the empty bounds (0, 0, 0, 0).
    constexpr bool IsEmpty() const { return Width <= 0 || Height <= 0; }

    constexpr FloatRect Inflated(float dx, float dy) const { return {X - dx, Y - dy, Width + 2 * dx, Height + 2 * dy}; }
    constexpr FloatRect Inflated(float d) const { return Inflated(d, d); }

    // The smallest rectangle that holds both, empty ones included.
    constexpr FloatRect United(const FloatRect& other) const
    {
        return FromEdges(std::min(Left(), other.Left()), std::min(Top(), other.Top()), std::max(Right(), other.Right()),
                         std::max(Bottom(), other.Bottom()));
    }

    // Overlap with area: touching edges do not count.
    constexpr bool IntersectsWith(const FloatRect& other) const
    {
        return other.X < Right() && X < other.Right() && other.Y < Bottom() && Y < other.Bottom();
    }

    // All four edges included.
    constexpr bool ContainsInclusive(FloatPoint p) const
    {
        return X <= p.X && p.X <= Right() && Y <= p.Y && p.Y <= Bottom();
    }

    friend constexpr bool operator==(const FloatRect& a, const FloatRect& b)
    {
        return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
    }

    QRectF ToQRectF() const { return {X, Y, Width, Height}; }
};

// The bounding box of a non-empty set of points.
template<typename Range> FloatRect BoundingBoxOf(const Range& points)
{
    auto it = std::begin(points);
    float left = it->X;
    float top = it->Y;
    float right = left;
    float bottom = top;
    for (; it != std::end(points); ++it) {
        left = std::min(left, it->X);
        top = std::min(top, it->Y);
        right = std::max(right, it->X);
        bottom = std::max(bottom, it->Y);
    }
    return FloatRect::FromEdges(left, top, right, bottom);
}

} // namespace Ostrane::Core::Capture::Annotations
