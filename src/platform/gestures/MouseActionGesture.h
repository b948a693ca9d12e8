#pragma once

#include <QPoint>

#include <functional>
#include <mutex>

namespace Ostrane::Platform {

// The live state of one global mouse gesture, shared between the input
// thread that updates it and the action that follows it. Every access takes
// the gesture's own lock; the three flags only ever turn on.
class MouseActionGesture
{
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    // A move of this many pixels along either axis makes a drag.
    static constexpr int MoveThreshold = 5;

    struct State
    {
        bool Released = false;
        bool Cancelled = false;
        bool Moved = false;
        QPoint Current;
    };

    struct TimedState
    {
        qint64 LastUpdate = 0;
        qint64 UpdateCount = 0;
        State Gesture;
    };

    explicit MouseActionGesture(QPoint start, Clock clock = {});

    void Update(QPoint point, bool released);
    State Read() const;
    TimedState ReadTimed() const;
    void Cancel();

    QPoint StartPoint() const;
    qint64 StartTime() const;

    static qint64 SteadyNow();

private:
    Clock m_clock;
    mutable std::mutex m_lock;
    QPoint m_start;
    qint64 m_startTime = 0;
    qint64 m_lastUpdate = 0;
    qint64 m_updateCount = 0;
    State m_state;
};

} // namespace Ostrane::Platform
