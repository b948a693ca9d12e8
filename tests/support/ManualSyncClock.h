#pragma once

#include "core/cloudsync/CloudSyncClock.h"

#include <functional>

namespace Tamrix::Test {

// Time for the automatic sync that moves only when the test says, and the
// tick the test fires by hand.
class ManualSyncClock final : public Ostrane::Core::CloudSync::CloudSyncClock
{
public:
    using UtcTimestamp = Ostrane::Core::UtcTimestamp;

    UtcTimestamp Now() const override { return m_now; }
    void StartTicks(std::chrono::milliseconds, std::function<void()> tick) override { m_tick = std::move(tick); }
    void StopTicks() override { m_tick = nullptr; }

    void Advance(double seconds)
    {
        m_now = UtcTimestamp::FromTicks(m_now.Ticks() + qint64(seconds * UtcTimestamp::TicksPerSecond));
    }
    void Fire()
    {
        if (m_tick)
            m_tick();
    }

private:
    UtcTimestamp m_now = *UtcTimestamp::Parse(QStringLiteral("2026-05-01T09:00:00Z"));
    std::function<void()> m_tick;
};

} // namespace Tamrix::Test
