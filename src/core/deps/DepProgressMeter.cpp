#include "core/deps/DepProgressMeter.h"

namespace Ostrane::Core {

void DepProgressMeter::Restart(qint64 done, UtcTimestamp now)
{
    m_samples.clear();
    m_samples.emplace_back(done, now);
}

bool DepProgressMeter::Report(qint64 done, UtcTimestamp now)
{
    m_samples.emplace_back(done, now);
    while (m_samples.size() > 2 && now.Ticks() - m_samples.front().second.Ticks() > WindowTicks)
        m_samples.pop_front();
    const auto& [oldestBytes, oldestTime] = m_samples.front();
    const qint64 span = now.Ticks() - oldestTime.Ticks();
    m_bytesPerSecond =
        span > MinimumSpanTicks ? static_cast<double>(done - oldestBytes) * UtcTimestamp::TicksPerSecond / span : 0;
    if (now.Ticks() - m_lastTick.Ticks() < TickIntervalTicks)
        return false;
    m_lastTick = now;
    return true;
}

void DepProgressMeter::Clear()
{
    m_samples.clear();
    m_bytesPerSecond = 0;
}

} // namespace Ostrane::Core
