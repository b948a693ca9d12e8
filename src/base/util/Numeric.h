#pragma once

#include <cfenv>
#include <cmath>
#include <limits>

namespace Ostrane::Core {

// Rounds halves to even (2.5 -> 2, 3.5 -> 4), as every stored and computed
// value of the program does. qRound rounds halves away from zero.
inline double RoundHalfEven(double value)
{
    const int previous = std::fegetround();
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    return rounded;
}

// Rounds half to even and clamps into the int range; NaN becomes 0.
inline int SaturatingRoundToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfEven(value);
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// Truncates toward zero and clamps into the int range; NaN becomes 0.
inline int SaturatingTruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace Ostrane::Core
