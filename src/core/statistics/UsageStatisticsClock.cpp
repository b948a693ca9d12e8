#include "core/statistics/UsageStatisticsClock.h"

#include <time.h>

namespace Ostrane::Core {

QDate SystemUsageStatisticsClock::Today() const
{
    return Read().Today;
}

UsageStatisticsClock::Reading SystemUsageStatisticsClock::Read() const
{
    const TimePoint now = Now();
    if (now.time_since_epoch().count() < m_dayKnownUntil.load(std::memory_order_acquire))
        return {QDate::fromJulianDay(m_day.load(std::memory_order_relaxed)), now};
    const QDate today = QDate::currentDate();
    m_day.store(today.toJulianDay(), std::memory_order_relaxed);
    m_dayKnownUntil.store((now + std::chrono::seconds(1)).time_since_epoch().count(), std::memory_order_release);
    return {today, now};
}

namespace {

std::chrono::nanoseconds CoarseResolution()
{
    timespec resolution{};
    if (::clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0)
        return std::chrono::milliseconds(10);
    return std::chrono::seconds(resolution.tv_sec) + std::chrono::nanoseconds(resolution.tv_nsec);
}

} // namespace

// The steady clock's coarse reading: a few nanoseconds instead of tens, and
// its milliseconds are plenty for a delay of 1500 ms.
UsageStatisticsClock::TimePoint SystemUsageStatisticsClock::Now() const
{
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return std::chrono::steady_clock::now();
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(now.tv_sec) +
                                                                     std::chrono::nanoseconds(now.tv_nsec)));
}

void SystemUsageStatisticsClock::WaitUntil(std::condition_variable& wake, UsageStatisticsLock& lock,
                                           TimePoint deadline) const
{
    // The coarse reading lags the steady clock by up to its resolution: waking
    // at the deadline itself would find it not yet reached.
    static const std::chrono::nanoseconds lag = CoarseResolution();
    wake.wait_until(lock, deadline + lag);
}

} // namespace Ostrane::Core
