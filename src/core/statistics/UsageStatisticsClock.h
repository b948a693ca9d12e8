#pragma once

#include <QDate>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Ostrane::Core {

using UsageStatisticsLock = std::unique_lock<std::mutex>;

// The time of the usage statistics store: the local day its counts go to, and
// a steady time for the write that follows a burst. Tests replace it to move
// time by hand.
class UsageStatisticsClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Reading
    {
        QDate Today;
        TimePoint Now;
    };

    virtual ~UsageStatisticsClock() = default;

    // The local calendar day.
    virtual QDate Today() const = 0;
    virtual TimePoint Now() const = 0;
    // Both at once, for the counting path.
    virtual Reading Read() const { return {Today(), Now()}; }
    // Waits on wake, releasing lock meanwhile, until Now() may have reached
    // deadline or wake is notified. Returning early is allowed.
    virtual void WaitUntil(std::condition_variable& wake, UsageStatisticsLock& lock, TimePoint deadline) const = 0;
};

// The system's local date and monotonic clock (the steady clock's own).
class SystemUsageStatisticsClock final : public UsageStatisticsClock
{
public:
    QDate Today() const override;
    TimePoint Now() const override;
    Reading Read() const override;
    void WaitUntil(std::condition_variable& wake, UsageStatisticsLock& lock, TimePoint deadline) const override;

private:
    // Asking for the local date takes the C library's time zone lock; every
    // count asks, so the answer is kept for up to a second.
    alignas(64) mutable std::atomic<qint64> m_day{0};
    mutable std::atomic<TimePoint::rep> m_dayKnownUntil{TimePoint::min().time_since_epoch().count()};
    alignas(64) mutable std::mutex m_refresh;
};

} // namespace Ostrane::Core
