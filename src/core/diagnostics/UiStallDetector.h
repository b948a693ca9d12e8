#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace Ostrane::Core {

// The heartbeat of the UI-stall watchdog: Probe (any thread) posts a
// heartbeat to the UI thread unless one is pending, and reports a stall that
// is still going on; Heartbeat (UI thread) measures the delay and reports a
// stall that is over. Each stall is reported once, as one WARN line.
//
// With activity tracking on, a UI thread that answered and has had no event
// since lets the probe rest: an idle UI thread cannot stall, and probing it
// would wake both threads for nothing. Its next event wakes the probe.
class UiStallDetector : public std::enable_shared_from_this<UiStallDetector>
{
public:
    // A monotonic reading; never 0 in practice (0 marks "no heartbeat pending").
    using Clock = std::function<std::chrono::nanoseconds()>;
    // Queues the heartbeat onto the UI thread; false when that is impossible.
    using Post = std::function<bool(std::function<void()>)>;

    static std::shared_ptr<UiStallDetector> Create(double thresholdMs, Clock clock, Post post);

    // False when the probe rests: nothing was posted, and the caller waits
    // until NoteUiEvent asks for the next probe.
    bool Probe();
    void Heartbeat();

    void TrackUiActivity() { m_tracksActivity.store(true); }
    // UI thread, for each of its events; true when the resting probe must
    // be woken now.
    bool NoteUiEvent();
    bool IsResting() const { return m_resting.load(); }

    double ThresholdMs() const { return m_thresholdMs; }
    int StallCount() const { return m_stallCount.load(); }
    // The longest delay a heartbeat measured, stalls or not.
    double WorstDelayMs() const { return m_worstDelayMs.load(); }

private:
    UiStallDetector(double thresholdMs, Clock clock, Post post);

    qint64 Now() const;
    double AgeMs(qint64 reading) const;
    void RaiseWorstDelay(double delayMs);
    void Report(double lengthMs, bool stillGoing);

    const double m_thresholdMs;
    const Clock m_clock;
    const Post m_post;
    std::atomic<qint64> m_pending{0};
    std::atomic<int> m_reported{0};
    std::atomic<int> m_stallCount{0};
    std::atomic<double> m_worstDelayMs{0};
    std::atomic<bool> m_tracksActivity{false};
    std::atomic<quint64> m_uiEvents{0};
    // The event count when the last heartbeat ran; none has run at first.
    std::atomic<quint64> m_eventsAtHeartbeat{~quint64{0}};
    std::atomic<bool> m_resting{false};
};

} // namespace Ostrane::Core
