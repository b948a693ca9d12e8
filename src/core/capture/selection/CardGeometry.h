#pragma once

namespace Ostrane::Core::Capture {

// The outline a baked card was drawn with: its corner radius as drawn and
// the width of its stroke ring, in pixels.
struct CardGeometry
{
    float RadiusPx = 0.0f;
    float StrokePx = 0.0f;

    friend bool operator==(const CardGeometry&, const CardGeometry&) = default;
};

} // namespace Ostrane::Core::Capture
