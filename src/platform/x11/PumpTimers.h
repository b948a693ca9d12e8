#pragma once

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <vector>

namespace Ostrane::Platform::X11 {

// The timers of one pump thread: ids with an interval and the next time they
// are due. A late timer fires once and is then due an interval later, so ticks
// never pile up. Not synchronised; the owner locks.
class PumpTimers
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds MinimumInterval{10};

    // Starts or restarts the timer id; intervals below the minimum are raised to it.
    void Set(quintptr id, std::chrono::milliseconds interval, Clock::time_point now);
    // False when there is no such timer.
    bool Kill(quintptr id);

    // Milliseconds until the next timer is due (rounded up), 0 when one is
    // due, -1 without timers: the time-out of poll().
    int TimeoutMs(Clock::time_point now) const;
    // The ids due at now, earliest first, each rescheduled an interval after now.
    QList<quintptr> TakeDue(Clock::time_point now);

private:
    struct Entry
    {
        quintptr Id;
        std::chrono::milliseconds Interval;
        Clock::time_point Due;
    };
    std::vector<Entry> m_entries;
};

} // namespace Ostrane::Platform::X11
