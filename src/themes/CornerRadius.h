#pragma once

#include <QMetaType>

namespace Ostrane::Controls {

// Radii of the four corners of a box, clockwise from the top left.
struct CornerRadius
{
    double TopLeft = 0;
    double TopRight = 0;
    double BottomRight = 0;
    double BottomLeft = 0;

    constexpr CornerRadius() = default;
    constexpr explicit CornerRadius(double uniform)
        : TopLeft(uniform)
        , TopRight(uniform)
        , BottomRight(uniform)
        , BottomLeft(uniform)
    {}
    constexpr CornerRadius(double topLeft, double topRight, double bottomRight, double bottomLeft)
        : TopLeft(topLeft)
        , TopRight(topRight)
        , BottomRight(bottomRight)
        , BottomLeft(bottomLeft)
    {}

    friend constexpr bool operator==(const CornerRadius&, const CornerRadius&) = default;
};

} // namespace Ostrane::Controls

Q_DECLARE_METATYPE(Ostrane::Controls::CornerRadius)
