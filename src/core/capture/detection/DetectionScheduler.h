#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace Ostrane::Core::Capture {

// The clock and timers of detection: delays are timers, never sleeping pool
// threads, since hundreds of pointer moves a second would otherwise fill the
// pool other features share. Tests give a clock of their own.
class DetectionScheduler
{
public:
    virtual ~DetectionScheduler() = default;

    // Milliseconds of a steady clock.
    virtual qint64 NowMs() const = 0;
    // Runs task on a pool thread once delayMs have passed (at once for 0),
    // never on the caller's stack.
    virtual void Schedule(int delayMs, std::function<void()> task) = 0;

    // The process's scheduler: one timer thread over the global thread pool.
    static std::shared_ptr<DetectionScheduler> System();
};

} // namespace Ostrane::Core::Capture
