#pragma once

#include <QtGlobal>

#include <functional>

namespace Ostrane::LongScroll {

// The run's time: a tick counter with its frequency, and the sleep of the
// capture thread. Tests replace both.
struct LongScrollClock
{
    // Ticks now; Frequency ticks per second.
    std::function<qint64()> Now;
    qint64 Frequency = 1'000'000'000;
    // Blocks the calling thread for so many milliseconds.
    std::function<void(int)> Sleep;

    static LongScrollClock System();

    // (later - earlier) in milliseconds; a frequency below 2 counts as 1.
    qint64 ElapsedMs(qint64 earlier, qint64 later) const
    {
        return (later - earlier) * 1000 / (Frequency < 2 ? 1 : Frequency);
    }
};

} // namespace Ostrane::LongScroll
