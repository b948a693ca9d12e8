#pragma once

#include <QtGlobal>

namespace Ostrane::Platform::X11 {

// The core-protocol clicks that stand for a wheel amount in 120ths of a
// notch: button 4 up, 5 down, 6 left, 7 right, one click per 120 (an amount
// below one notch still one click). No clicks for 0.
struct WheelClicks
{
    quint8 Button = 0;
    int Count = 0;
};

WheelClicks WheelClicksFor(bool horizontal, int amount);

} // namespace Ostrane::Platform::X11
