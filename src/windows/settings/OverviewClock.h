#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace Ostrane::Windows {

// The time the overview page reads and its minute tick, from one source so
// that tests can move both by hand. UI thread only.
class OverviewClock
{
public:
    virtual ~OverviewClock() = default;
    // The local date and time with its offset.
    virtual QDateTime Now() const = 0;
    // Milliseconds on a steady clock, for double-click timing.
    virtual qint64 SteadyMs() const = 0;
    // Runs tick every interval until the returned handle is dropped.
    [[nodiscard]] virtual std::unique_ptr<QObject> Every(std::chrono::milliseconds interval,
                                                         std::function<void()> tick) = 0;
    // The system's clock and Qt's timers.
    static std::shared_ptr<OverviewClock> System();
};

} // namespace Ostrane::Windows
