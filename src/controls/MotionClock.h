#pragma once

#include <QtGlobal>

#include <functional>

namespace Ostrane::Controls {

// A stopwatch over a monotonic time source: it counts only while running and
// resumes from where it stopped. Tests hand in their own source.
class MotionClock
{
public:
    using Source = std::function<qint64()>; // nanoseconds

    MotionClock();
    explicit MotionClock(Source source);

    bool IsRunning() const { return m_running; }
    void Start();
    void Stop();
    double ElapsedSeconds() const;

    static qint64 SteadyNanoseconds();

private:
    Source m_source;
    qint64 m_banked = 0;
    qint64 m_startedAt = 0;
    bool m_running = false;
};

} // namespace Ostrane::Controls
