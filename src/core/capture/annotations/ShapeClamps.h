#pragma once

#include <algorithm>
#include <cmath>

namespace Ostrane::Core::Capture::Annotations::ShapeClamps {

// The lower limit also for NaN, so no shape ever holds a value outside its range.
inline float AtLeast(float value, float minimum)
{
    return std::isnan(value) ? minimum : std::max(value, minimum);
}

inline float Between(float value, float minimum, float maximum)
{
    return std::isnan(value) ? minimum : std::clamp(value, minimum, maximum);
}

inline int AtLeast(int value, int minimum)
{
    return std::max(value, minimum);
}

} // namespace Ostrane::Core::Capture::Annotations::ShapeClamps
