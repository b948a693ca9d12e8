#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace Ostrane::Windows {

// The timers of the capture overlay, so tests can run its deadlines without
// waiting for them. UI thread only.
class OverlayClock
{
public:
    virtual ~OverlayClock() = default;

    // Runs fn once after ms unless the returned handle is dropped first.
    [[nodiscard]] virtual std::unique_ptr<QObject> After(int ms, std::function<void()> fn) = 0;
    // Milliseconds on a steady clock, for animations that follow the time.
    virtual qint64 NowMs() const;

    // Qt's timers on the event loop.
    static std::shared_ptr<OverlayClock> System();
};

} // namespace Ostrane::Windows
