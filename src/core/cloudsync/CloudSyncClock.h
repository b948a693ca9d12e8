#pragma once

#include "base/util/UtcTimestamp.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace Ostrane::Core::CloudSync {

// The time and the steady tick of the automatic sync; tests replace it to
// move time by hand.
class CloudSyncClock
{
public:
    virtual ~CloudSyncClock() = default;

    virtual UtcTimestamp Now() const = 0;
    // tick every interval from the event loop, until StopTicks.
    virtual void StartTicks(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    virtual void StopTicks() = 0;
};

// The system's time and a UI-thread timer.
class SystemSyncClock final : public CloudSyncClock
{
public:
    UtcTimestamp Now() const override { return UtcTimestamp::Now(); }
    void StartTicks(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(tick));
        m_timer.start(interval);
    }
    void StopTicks() override
    {
        m_timer.stop();
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
    }

private:
    QTimer m_timer;
};

} // namespace Ostrane::Core::CloudSync
