#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace Ostrane::App {

// Gives freed memory back at quiet moments: after a capture, a warm-up, a
// text recognition, an idle recognition engine, a closed sticker or settings
// window. Requests run at the UI thread's idle priority, never while a
// capture runs, and at most once in 5 s; one that comes too soon runs when
// the 5 s are over. UI thread only, but the last run is kept atomically.
class MemoryCleanup
{
public:
    static constexpr qint64 MinimumIntervalMs = 5'000;

    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    using Reclaim = std::function<void()>;
    // Bytes of the process resident in memory.
    using Resident = std::function<qint64()>;

    explicit MemoryCleanup(std::function<bool()> captureRunning, Clock clock = {}, Reclaim reclaim = {},
                           Resident resident = {});

    // Posts Force at application-idle priority; a request throttled by the
    // interval is kept (one at most) and runs once the interval is over.
    void Request(const QString& reason);
    // True when memory was reclaimed now. Never throws.
    bool Force(const QString& reason);

    qint64 LastCleanupTick() const { return m_lastCleanupTick.load(); }

    // The heap's free pages back to the system, Qt's pixmap cache, and the
    // inference library's code while no model is open.
    static void ReclaimNow();
    static qint64 SteadyNowMs();
    static qint64 ResidentBytes();
    // Large blocks (pictures, frames) get their own mappings, which go back
    // to the system the moment they are freed. glibc otherwise raises the
    // threshold after the first large free, and later pictures stay in a
    // heap it cannot give back. Once, before the first large allocation.
    // Blocks below the threshold stay in the heap for reuse: the recognition
    // engine's working tensors of a few MiB, mapped and faulted in afresh on
    // every run under a lower one, made detection about three times slower.
    static void FixAllocatorThreshold();
    static constexpr int AllocatorMmapThreshold = 16 << 20;

private:
    enum class Outcome
    {
        Reclaimed,
        Throttled,
        Skipped
    };
    Outcome Run(const QString& reason);
    void Defer(const QString& reason);

    std::function<bool()> m_captureRunning;
    Clock m_clock;
    Reclaim m_reclaim;
    Resident m_resident;
    bool m_deferred = false;
    std::atomic<qint64> m_lastCleanupTick{0};
    // Posted requests hold it weakly: one that outlives this object is dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Ostrane::App
