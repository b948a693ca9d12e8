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
class UiStallDetector : public std::enable_shared_from_this<UiStallDetector>
{
public:
    // A monotonic reading; never 0 in practice (0 marks "no heartbeat pending").
    using Clock = std::function<std::chrono::nanoseconds()>;
    // Queues the heartbeat onto the UI thread; false when that is impossible.
    using Post = std::function<bool(std::function<void()>)>;

    static std::shared_ptr<UiStallDetector> Create(double thresholdMs, Clock clock, Post post);

    void Probe();
    void Heartbeat();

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
};

} // namespace Ostrane::Core
