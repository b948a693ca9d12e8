#include "platform/x11/X11WheelClicks.h"

#include <cstdlib>

namespace Ostrane::Platform::X11 {

WheelClicks WheelClicksFor(bool horizontal, int amount)
{
    if (amount == 0)
        return {};
    // Positive: away from the user, or to the right.
    const quint8 button = horizontal ? (amount > 0 ? 7 : 6) : (amount > 0 ? 4 : 5);
    constexpr int Notch = 120;
    const int count = std::max(1, static_cast<int>(std::abs(static_cast<qint64>(amount)) / Notch));
    return {button, count};
}

} // namespace Ostrane::Platform::X11
