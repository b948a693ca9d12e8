#include "core/statistics/UsageStatisticsClock.h"

namespace Ostrane::Core {

QDate SystemUsageStatisticsClock::Today() const
{
    const TimePoint now = Now();
    if (now.time_since_epoch().count() < m_dayKnownUntil.load(std::memory_order_acquire))
        return QDate::fromJulianDay(m_day.load(std::memory_order_relaxed));
    const QDate today = QDate::currentDate();
    m_day.store(today.toJulianDay(), std::memory_order_relaxed);
    m_dayKnownUntil.store((now + std::chrono::seconds(1)).time_since_epoch().count(), std::memory_order_release);
    return today;
}

UsageStatisticsClock::TimePoint SystemUsageStatisticsClock::Now() const
{
    return std::chrono::steady_clock::now();
}

void SystemUsageStatisticsClock::WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                           TimePoint deadline) const
{
    wake.wait_until(lock, deadline);
}

} // namespace Ostrane::Core
