#include "core/capture/detection/FastMsaaWorker.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <pthread.h>

namespace Ostrane::Core::Capture {

using Platform::NativeHandle;

// Everything the thread, the timers and the detector's callback touch: each
// holds it jointly with the worker, so none outlives what it uses.
class FastMsaaWorker::State : public std::enable_shared_from_this<State>
{
public:
    std::shared_ptr<ElementDetector> Detector;
    std::shared_ptr<DetectionScheduler> Scheduler;
    ElementChangedEvent ElementChanged;
    std::atomic<NativeHandle> Ignored{0};

    mutable std::mutex Lock;
    std::condition_variable Wake;
    bool WakeSet = false;
    bool Cancelled = false;
    bool Started = false;
    bool Disposed = false;
    bool Paused = false;
    bool HasRun = false;
    bool Pending = false;
    bool Force = false;
    bool ThreadFinished = false;
    // Counts pauses: a point taken before one is dropped like a pending one.
    quint64 Pauses = 0;
    QPoint PendingPoint;
    std::optional<ElementChain> LastChain;

    // Touched by the thread only.
    std::optional<qint64> LastDetection;
    int Detections = 0;
    int Slow = 0;
    qint64 PeriodStart = 0;

    void SetWakeNoLock()
    {
        WakeSet = true;
        Wake.notify_all();
    }

    // Auto-reset: true when woken, false when cancelled.
    bool WaitForWake()
    {
        std::unique_lock lock(Lock);
        Wake.wait(lock, [this] { return WakeSet || Cancelled; });
        WakeSet = false;
        return !Cancelled;
    }

    void Run()
    {
        // The kernel keeps 15 characters of a thread name.
        ::pthread_setname_np(::pthread_self(), std::string(ThreadName).substr(0, 15).c_str());
        try {
            Detector->BeginSession();
            Detector->SetIgnoredWindow(Ignored.load());
            Detector->RefreshWindowSnapshot();
        } catch (const std::exception& error) {
            AppLogger::Warn(u"FastMsaaWorker.InitializeSession failed: " + ExceptionText(error));
        }
        PeriodStart = Scheduler->NowMs();
        while (WaitForWake())
            RunOnce();
        const std::lock_guard guard(Lock);
        ThreadFinished = true;
        Wake.notify_all();
    }

    // Takes the pending point; false when there is none or when paused.
    bool TakePending(QPoint& point, bool& force, quint64& pauses)
    {
        const std::lock_guard guard(Lock);
        if (!Pending || Paused)
            return false;
        pauses = Pauses;
        point = PendingPoint;
        force = force || Force;
        Pending = false;
        Force = false;
        return true;
    }

    // Waits, on timers of the scheduler's clock, until the throttle passed.
    bool WaitForThrottle()
    {
        for (;;) {
            const qint64 now = Scheduler->NowMs();
            if (!LastDetection || now - *LastDetection >= ThrottleMs)
                return true;
            const int rest = int(ThrottleMs - (now - *LastDetection));
            Scheduler->Schedule(rest, [weak = weak_from_this()] {
                if (const auto self = weak.lock()) {
                    const std::lock_guard guard(self->Lock);
                    self->SetWakeNoLock();
                }
            });
            if (!WaitForWake())
                return false;
        }
    }

    void RunOnce()
    {
        QPoint point;
        bool force = false;
        quint64 pauses = 0;
        if (!TakePending(point, force, pauses))
            return;
        if (LastDetection && Scheduler->NowMs() - *LastDetection < ThrottleMs) {
            if (!WaitForThrottle())
                return;
            // A newer point may have come meanwhile.
            const std::lock_guard guard(Lock);
            if (Paused)
                return;
            if (Pending) {
                point = PendingPoint;
                force = force || Force;
                Pending = false;
                Force = false;
            } else if (Pauses != pauses) {
                return;
            }
        }
        const qint64 started = Scheduler->NowMs();
        std::optional<ElementChain> chain;
        try {
            chain = Detector->DetectElementHierarchyAt(point, Ignored.load());
        } catch (const std::exception& error) {
            AppLogger::Warn(u"FastMsaaWorker.DetectElementHierarchyAt threw: " + ExceptionText(error));
        }
        const qint64 finished = Scheduler->NowMs();
        const qint64 duration = finished - started;
        LastDetection = finished;
        ++Detections;
        if (duration > SlowDetectionMs)
            ++Slow;
        if (finished - PeriodStart > PerfPeriodMs) {
            AppLogger::Info(QStringLiteral("AutoDetect.FastMsaa perf: count=%1, slow=%2, last=%3ms, result=")
                                .arg(Detections)
                                .arg(Slow)
                                .arg(duration) +
                            (chain ? u"chain length=" + QString::number(chain->size()) : QStringLiteral("null")));
            Detections = 0;
            Slow = 0;
            PeriodStart = finished;
        }
        bool changed = false;
        {
            const std::lock_guard guard(Lock);
            HasRun = true;
            changed = force || !NullableRectArraysEqual(chain, LastChain);
            if (changed)
                LastChain = chain;
        }
        if (changed)
            ElementChanged.Raise(
                [](const QString& message) {
                    AppLogger::Warn(u"FastMsaaWorker.ElementChanged subscriber threw: " + message);
                },
                chain, point);
    }

    void Notify(const QPoint& point, bool force)
    {
        const std::lock_guard guard(Lock);
        if (Disposed || Cancelled)
            return;
        PendingPoint = point;
        if (force)
            Force = true;
        Pending = true;
        SetWakeNoLock();
    }

    void OnDetectorWarmupCompleted()
    {
        QPoint point;
        {
            const std::lock_guard guard(Lock);
            if (Disposed || !Started || !HasRun)
                return;
            point = PendingPoint;
        }
        Notify(point, true);
    }
};

FastMsaaWorker::FastMsaaWorker(std::shared_ptr<ElementDetector> detector, std::shared_ptr<DetectionScheduler> scheduler)
    : m_state(std::make_shared<State>())
{
    m_state->Scheduler = scheduler ? std::move(scheduler) : DetectionScheduler::System();
    m_state->Detector = detector ? std::move(detector) : std::make_shared<ElementDetector>();
    m_state->Detector->SetWarmupCompleted([weak = std::weak_ptr<State>(m_state)] {
        if (const auto state = weak.lock())
            state->OnDetectorWarmupCompleted();
    });
}

FastMsaaWorker::~FastMsaaWorker()
{
    Dispose();
}

const std::shared_ptr<ElementDetector>& FastMsaaWorker::Detector() const
{
    return m_state->Detector;
}

FastMsaaWorker::ElementChangedEvent& FastMsaaWorker::ElementChanged()
{
    return m_state->ElementChanged;
}

void FastMsaaWorker::SetIgnoredWindow(NativeHandle handle)
{
    m_state->Ignored.store(handle);
}

NativeHandle FastMsaaWorker::IgnoredWindow() const
{
    return m_state->Ignored.load();
}

void FastMsaaWorker::SetPaused(bool paused)
{
    const std::lock_guard guard(m_state->Lock);
    m_state->Paused = paused;
    if (paused) {
        ++m_state->Pauses;
        m_state->Pending = false;
        m_state->Force = false;
        m_state->LastChain.reset();
    }
}

bool FastMsaaWorker::IsPaused() const
{
    const std::lock_guard guard(m_state->Lock);
    return m_state->Paused;
}

void FastMsaaWorker::Start()
{
    {
        const std::lock_guard guard(m_state->Lock);
        if (m_state->Disposed)
            throw std::logic_error("Cannot access a disposed object. Object name: 'FastMsaaWorker'.");
        if (m_state->Started)
            return;
        m_state->Started = true;
    }
    // Detached: Stop waits only so long, and the thread keeps what it uses
    // alive until it ends.
    std::thread([state = m_state] { state->Run(); }).detach();
}

void FastMsaaWorker::Stop()
{
    {
        std::unique_lock lock(m_state->Lock);
        if (!m_state->Started || m_state->Cancelled)
            return;
        m_state->Cancelled = true;
        m_state->SetWakeNoLock();
        m_state->Wake.wait_for(lock, std::chrono::milliseconds(StopWaitMs), [this] { return m_state->ThreadFinished; });
    }
    try {
        m_state->Detector->ClearSession();
    } catch (...) {
        // The capture is over either way.
    }
    const std::lock_guard guard(m_state->Lock);
    m_state->Pending = false;
    m_state->Force = false;
    m_state->LastChain.reset();
}

void FastMsaaWorker::NotifyPointerMoved(const QPoint& point, bool force)
{
    m_state->Notify(point, force);
}

void FastMsaaWorker::Dispose()
{
    {
        const std::lock_guard guard(m_state->Lock);
        if (m_state->Disposed)
            return;
    }
    Stop();
    {
        const std::lock_guard guard(m_state->Lock);
        m_state->Disposed = true;
    }
    m_state->Detector->SetWarmupCompleted({});
}

bool FastMsaaWorker::NullableRectArraysEqual(const std::optional<ElementChain>& a, const std::optional<ElementChain>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace Ostrane::Core::Capture
