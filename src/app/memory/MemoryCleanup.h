#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace Ostrane::App {

// Gives freed memory back at quiet moments: after a capture, a warm-up, an
// idle recognition engine or a closed settings window. Requests run at the
// UI thread's idle priority, never while a capture runs, and at most once
// in 5 s. UI thread only, but the last run is kept atomically.
class MemoryCleanup
{
public:
    static constexpr qint64 MinimumIntervalMs = 5'000;

    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    using Reclaim = std::function<void()>;

    explicit MemoryCleanup(std::function<bool()> captureRunning, Clock clock = {}, Reclaim reclaim = {});

    // Posts Force at application-idle priority.
    void Request(const QString& reason);
    // True when memory was reclaimed now. Never throws.
    bool Force(const QString& reason);

    qint64 LastCleanupTick() const { return m_lastCleanupTick.load(); }

    // The heap's free pages back to the system, and Qt's pixmap cache.
    static void ReclaimNow();
    static qint64 SteadyNowMs();

private:
    std::function<bool()> m_captureRunning;
    Clock m_clock;
    Reclaim m_reclaim;
    std::atomic<qint64> m_lastCleanupTick{0};
    // Posted requests hold it weakly: one that outlives this object is dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Ostrane::App
