#pragma once

#include <chrono>
#include <functional>

namespace Ostrane::Windows {

// The saved card's close countdown: runs to a deadline, keeps the remaining
// time while paused (pointer over the card) and resumes with at least one
// tick. Time comes from an injectable monotonic clock.
class SavedNotificationCountdown
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    static constexpr std::chrono::milliseconds TickInterval{200};
    static constexpr std::chrono::milliseconds OpenDuration{3000};

    explicit SavedNotificationCountdown(Clock clock = {});

    void Start(std::chrono::milliseconds duration);
    // Only while running.
    void Pause();
    // Only while stopped; nothing left becomes one tick.
    void Resume();
    void Stop() { m_running = false; }
    // On each tick: true once the deadline is reached, and the countdown stops.
    bool Tick();

    bool IsRunning() const { return m_running; }
    std::chrono::milliseconds Remaining() const { return m_remaining; }
    std::chrono::milliseconds Deadline() const { return m_deadline; }

private:
    Clock m_clock;
    bool m_running = false;
    std::chrono::milliseconds m_remaining{0};
    std::chrono::milliseconds m_deadline{0};
};

} // namespace Ostrane::Windows
