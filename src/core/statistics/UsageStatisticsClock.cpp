#include "core/statistics/UsageStatisticsClock.h"

#include <QDateTime>

#include <algorithm>

#include <time.h>

namespace Ostrane::Core {

QDate SystemUsageStatisticsClock::Today() const
{
    return Read().Today;
}

namespace {

// How far the coarse reading may lag the steady clock.
std::chrono::nanoseconds CoarseLag()
{
    static const std::chrono::nanoseconds lag = [] {
        timespec resolution{};
        if (::clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0)
            return std::chrono::nanoseconds(std::chrono::milliseconds(10));
        return std::chrono::seconds(resolution.tv_sec) + std::chrono::nanoseconds(resolution.tv_nsec);
    }();
    return lag;
}

} // namespace

UsageStatisticsClock::Reading SystemUsageStatisticsClock::Read() const
{
    const TimePoint now = Now();
    if (now.time_since_epoch().count() < m_dayKnownUntil.load(std::memory_order_acquire))
        return {QDate::fromJulianDay(m_day.load(std::memory_order_relaxed)), now};
    // One thread at a time, so a reading taken just before midnight cannot
    // overwrite one taken after it.
    const std::lock_guard<std::mutex> guard(m_refresh);
    if (now.time_since_epoch().count() < m_dayKnownUntil.load(std::memory_order_acquire))
        return {QDate::fromJulianDay(m_day.load(std::memory_order_relaxed)), now};
    const QDateTime local = QDateTime::currentDateTime();
    const QDate today = local.date();
    // Kept for a second, but never past the coming midnight, less the lag of
    // the coarse readings that check it.
    const std::chrono::nanoseconds toMidnight =
        std::chrono::milliseconds(local.msecsTo(QDateTime(today.addDays(1), QTime(0, 0)))) - CoarseLag();
    const std::chrono::nanoseconds kept = std::clamp<std::chrono::nanoseconds>(toMidnight, {}, std::chrono::seconds(1));
    m_day.store(today.toJulianDay(), std::memory_order_relaxed);
    m_dayKnownUntil.store((now + kept).time_since_epoch().count(), std::memory_order_release);
    return {today, now};
}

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
    // Waking at the deadline itself would find the coarse reading short of it.
    wake.wait_until(lock, deadline + CoarseLag());
}

} // namespace Ostrane::Core
