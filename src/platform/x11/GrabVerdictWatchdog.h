#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Ostrane::Platform::X11 {

// A synchronous grab freezes its device until the grabbing client says what
// becomes of the event; X, unlike systems with input hooks, never gives up
// waiting. This gives it a time-out: armed before a verdict is sought, it
// runs the release on its own thread when the verdict does not come in time,
// so a stalled judge cannot hold every key of the server.
class GrabVerdictWatchdog
{
public:
    // Runs on the watchdog's thread with the event's time and detail.
    using Release = std::function<void(quint32 time, quint32 detail)>;

    GrabVerdictWatchdog(int timeoutMs, Release release);
    ~GrabVerdictWatchdog();
    GrabVerdictWatchdog(const GrabVerdictWatchdog&) = delete;
    GrabVerdictWatchdog& operator=(const GrabVerdictWatchdog&) = delete;

    void Arm(quint32 time, quint32 detail);
    // True when the verdict came in time and is the caller's to apply; false
    // when the release already ran.
    bool Disarm();

private:
    enum class State
    {
        Idle,
        Armed,
        Released
    };

    void Run();

    const int m_timeoutMs;
    const Release m_release;
    std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Idle;
    quint64 m_arming = 0;
    quint32 m_time = 0;
    quint32 m_detail = 0;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace Ostrane::Platform::X11
