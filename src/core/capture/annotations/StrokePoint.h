#pragma once

namespace Ostrane::Core::Capture::Annotations {

// One sample of a brush stroke: image pixels and the time in milliseconds on
// the clock of the gesture that recorded it (the ink narrows with speed).
struct StrokePoint
{
    float X = 0;
    float Y = 0;
    double T = 0;

    friend constexpr bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

} // namespace Ostrane::Core::Capture::Annotations
