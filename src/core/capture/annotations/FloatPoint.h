#pragma once

#include <QPointF>

#include <cmath>

namespace Ostrane::Core::Capture::Annotations {

// A point in image pixels, kept in single precision like the shapes store it.
struct FloatPoint
{
    float X = 0;
    float Y = 0;

    constexpr FloatPoint() = default;
    constexpr FloatPoint(float x, float y)
        : X(x)
        , Y(y)
    {}

    friend constexpr bool operator==(FloatPoint a, FloatPoint b) { return a.X == b.X && a.Y == b.Y; }
    friend constexpr FloatPoint operator+(FloatPoint a, FloatPoint b) { return {a.X + b.X, a.Y + b.Y}; }
    friend constexpr FloatPoint operator-(FloatPoint a, FloatPoint b) { return {a.X - b.X, a.Y - b.Y}; }
    friend constexpr FloatPoint operator*(FloatPoint a, float f) { return {a.X * f, a.Y * f}; }
    friend constexpr FloatPoint operator/(FloatPoint a, float f) { return {a.X / f, a.Y / f}; }

    float Length() const { return std::sqrt(X * X + Y * Y); }
    constexpr float LengthSquared() const { return X * X + Y * Y; }

    QPointF ToQPointF() const { return {X, Y}; }
};

inline float Distance(FloatPoint a, FloatPoint b)
{
    return (b - a).Length();
}

// The point at s (0..1) of the quadratic curve from p0 over control c to p1.
inline constexpr FloatPoint QuadraticPoint(FloatPoint p0, FloatPoint c, FloatPoint p1, float s)
{
    const float l = 1 - s;
    return p0 * (l * l) + c * (2 * l * s) + p1 * (s * s);
}

inline constexpr FloatPoint Midpoint(FloatPoint a, FloatPoint b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

} // namespace Ostrane::Core::Capture::Annotations
