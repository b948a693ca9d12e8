#include "longscroll/LongScrollClock.h"

#include <chrono>
#include <thread>

namespace Ostrane::LongScroll {

LongScrollClock LongScrollClock::System()
{
    LongScrollClock clock;
    clock.Now = [] {
        return static_cast<qint64>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    clock.Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return clock;
}

} // namespace Ostrane::LongScroll
