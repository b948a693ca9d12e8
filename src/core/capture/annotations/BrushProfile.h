#pragma once

namespace Ostrane::Core::Capture::Annotations {

// How a brush stroke's ink is shaped: all four are fractions.
struct BrushProfile
{
    float Opacity = 1.0f;
    float TaperStrength = 0.35f;
    float Smoothing = 0.4f;
    float MinWidthRatio = 0.25f;

    friend constexpr bool operator==(const BrushProfile&, const BrushProfile&) = default;
};

} // namespace Ostrane::Core::Capture::Annotations
