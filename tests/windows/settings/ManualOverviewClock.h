#pragma once

#include "windows/settings/OverviewClock.h"

#include <QList>
#include <QPointer>

#include <utility>

namespace SettingsWindowFixture {

// The overview's clock moved by the test: the time, the steady milliseconds
// and the minute ticks happen only when the test says so.
class ManualOverviewClock final : public Ostrane::Windows::OverviewClock
{
public:
    explicit ManualOverviewClock(QDateTime now)
        : m_now(std::move(now))
    {}

    QDateTime Now() const override { return m_now; }
    qint64 SteadyMs() const override { return m_steady; }

    std::unique_ptr<QObject> Every(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        auto handle = std::make_unique<QObject>();
        m_ticks.append({interval, QPointer<QObject>(handle.get()), std::move(tick)});
        return handle;
    }

    void Set(const QDateTime& now) { m_now = now; }
    void Advance(std::chrono::seconds span) { m_now = m_now.addSecs(span.count()); }
    void AdvanceSteady(qint64 ms) { m_steady += ms; }

    // Runs every live tick once; how many ran.
    int Tick()
    {
        int ran = 0;
        const QList<Ticking> ticks = m_ticks;
        for (const Ticking& ticking : ticks) {
            if (ticking.Handle) {
                ticking.Fn();
                ++ran;
            }
        }
        return ran;
    }

    QList<std::chrono::milliseconds> LiveIntervals() const
    {
        QList<std::chrono::milliseconds> intervals;
        for (const Ticking& ticking : m_ticks)
            if (ticking.Handle)
                intervals << ticking.Interval;
        return intervals;
    }

private:
    struct Ticking
    {
        std::chrono::milliseconds Interval;
        QPointer<QObject> Handle;
        std::function<void()> Fn;
    };

    QDateTime m_now;
    qint64 m_steady = 1000000;
    QList<Ticking> m_ticks;
};

} // namespace SettingsWindowFixture
