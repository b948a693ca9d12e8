#include "core/capture/detection/AutoDetectController.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/Numeric.h"
#include "core/capture/detection/DetectionRects.h"

#include <QtMath>

#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace Ostrane::Core::Capture {

using Platform::NativeHandle;

namespace {

double Area(const QRect& rect)
{
    return double(rect.width()) * double(rect.height());
}

bool NullableRectEquals(const std::optional<QRect>& a, const std::optional<QRect>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

[[noreturn]] void ThrowDisposed()
{
    throw std::logic_error("Cannot access a disposed object. Object name: 'AutoDetectController'.");
}

} // namespace

// What timers, pool probes and the worker's callback touch, held jointly
// with the controller: a probe that fires late finds the state still there,
// sees its generation outdated or the controller stopped, and returns.
class AutoDetectController::State : public std::enable_shared_from_this<State>
{
public:
    std::shared_ptr<WindowDetector> Window;
    std::shared_ptr<ChildWindowDetector> ChildWindow;
    std::shared_ptr<FastMsaaWorker> Worker;
    std::shared_ptr<DetectionScheduler> Scheduler;
    int WorkerToken = 0;
    HighlightChangedEvent HighlightChanged;

    std::atomic<DetectMode> Mode{DetectMode::Window};
    std::atomic<bool> Started{false};
    std::atomic<bool> Disposed{false};
    std::atomic<bool> Paused{false};
    std::atomic<int> DwellMs{10};
    std::atomic<double> DeadbandPx{20};

    // The highlight, the element chain, its index and the wheel's choice.
    mutable std::mutex HighlightLock;
    std::optional<QRect> Highlight;
    ElementChain Chain;
    int ChainIndex = 0;
    bool UserChoseLevel = false;

    // Element mode dwell; the anchor is the UI thread's.
    std::optional<QPoint> DwellAnchor;
    std::atomic<quint64> DwellGeneration{0};

    // The last pointer position and the Auto stability anchor.
    mutable std::mutex PointerLock;
    QPoint LastPointer;
    std::optional<QPoint> StabilityAnchor;
    qint64 StabilityTime = 0;

    // Auto mode.
    std::mutex AutoLock;
    std::optional<QRect> LastWindow;
    std::optional<QRect> Candidate;
    int CandidateHits = 0;
    // An element's candidate outlives the child-window misses that lead to
    // the element probes: each miss would reset it before a second hit.
    bool CandidateIsElement = false;
    std::optional<QRect> Locked;
    qint64 LockExpiry = 0;
    int ChildMisses = 0;
    std::atomic<quint64> StableGeneration{0};
    std::atomic<qint64> LastStableProbe{0};

    bool IsLive() const { return !Disposed.load() && Started.load() && !Paused.load(); }
    bool IsLiveIn(DetectMode mode) const { return IsLive() && Mode.load() == mode; }

    QPoint Pointer() const
    {
        const std::lock_guard guard(PointerLock);
        return LastPointer;
    }

    void SetHighlight(const std::optional<QRect>& rect)
    {
        {
            const std::lock_guard guard(HighlightLock);
            if (NullableRectEquals(Highlight, rect))
                return;
            Highlight = rect;
        }
        HighlightChanged.Raise(
            [](const QString& message) {
                AppLogger::Warn(u"AutoDetectController.HighlightChanged subscriber threw: " + message);
            },
            rect);
    }

    void ClearChain()
    {
        const std::lock_guard guard(HighlightLock);
        Chain.clear();
        ChainIndex = 0;
        UserChoseLevel = false;
    }

    void CancelDwell()
    {
        DwellGeneration.fetch_add(1);
        DwellAnchor.reset();
    }

    void ApplyModeToWorker()
    {
        if (Started.load() && Mode.load() == DetectMode::Element) {
            try {
                Worker->Start();
            } catch (const std::exception& error) {
                AppLogger::Warn(u"AutoDetectController: worker.Start failed: " + ExceptionText(error));
            }
            return;
        }
        try {
            Worker->Stop();
        } catch (const std::exception& error) {
            AppLogger::Warn(u"AutoDetectController: worker.Stop failed: " + ExceptionText(error));
        }
    }

    // Element mode.

    void UpdateElementDwell(const QPoint& point)
    {
        if (DwellAnchor && Distance(*DwellAnchor, point) < DeadbandPx.load())
            return;
        DwellAnchor = point;
        const quint64 generation = DwellGeneration.fetch_add(1) + 1;
        Scheduler->Schedule(DwellMs.load(), [weak = weak_from_this(), generation] {
            const auto self = weak.lock();
            if (!self || !self->IsLiveIn(DetectMode::Element) || self->DwellGeneration.load() != generation)
                return;
            self->Worker->NotifyPointerMoved(self->Pointer(), false);
        });
    }

    void OnWorkerElementChanged(const std::optional<ElementChain>& chain)
    {
        if (!IsLiveIn(DetectMode::Element))
            return;
        if (!chain || chain->isEmpty()) {
            ClearChain();
            SetHighlight(std::nullopt);
            return;
        }
        std::optional<QRect> highlight;
        {
            const std::lock_guard guard(HighlightLock);
            if (UserChoseLevel && Highlight) {
                for (int i = 0; i < chain->size(); ++i) {
                    if (AreSimilarRects(chain->at(i), *Highlight)) {
                        Chain = *chain;
                        ChainIndex = i;
                        return;
                    }
                }
            }
            UserChoseLevel = false;
            Chain = *chain;
            ChainIndex = 0;
            highlight = Chain.first();
        }
        SetHighlight(highlight);
    }

    void ChangeHighlightLevel(int delta)
    {
        if (!IsLiveIn(DetectMode::Element))
            return;
        std::optional<QRect> highlight;
        {
            const std::lock_guard guard(HighlightLock);
            if (Chain.isEmpty())
                return;
            const int index = std::clamp(ChainIndex + delta, 0, int(Chain.size()) - 1);
            if (index == ChainIndex)
                return;
            ChainIndex = index;
            UserChoseLevel = true;
            highlight = Chain.at(index);
        }
        SetHighlight(highlight);
    }

    // Auto mode.

    void ResetAutoCandidate()
    {
        const std::lock_guard guard(AutoLock);
        Candidate.reset();
        CandidateHits = 0;
        CandidateIsElement = false;
    }

    void ResetChildCandidate()
    {
        const std::lock_guard guard(AutoLock);
        if (CandidateIsElement)
            return;
        Candidate.reset();
        CandidateHits = 0;
    }

    void ClearAutoElementLock()
    {
        const std::lock_guard guard(AutoLock);
        Locked.reset();
        LockExpiry = 0;
    }

    void LockAutoElement(const QRect& rect)
    {
        const std::lock_guard guard(AutoLock);
        Locked = rect;
        LockExpiry = Scheduler->NowMs() + LockHoldMs;
    }

    void UpdateAutoPointerStability(const QPoint& point)
    {
        bool reset = false;
        {
            const std::lock_guard guard(PointerLock);
            if (Mode.load() != DetectMode::Auto) {
                StabilityAnchor.reset();
                return;
            }
            const qint64 now = Scheduler->NowMs();
            if (!StabilityAnchor) {
                StabilityAnchor = point;
                StabilityTime = now;
                return;
            }
            const double distance = Distance(point, *StabilityAnchor);
            if (distance > ResetRadiusPx) {
                StabilityAnchor = point;
                StabilityTime = now;
                reset = true;
            } else if (distance > StableRadiusPx) {
                const auto towards = [](int anchor, int target) {
                    return int(RoundHalfEven(0.65 * anchor + 0.35 * target));
                };
                StabilityAnchor =
                    QPoint(towards(StabilityAnchor->x(), point.x()), towards(StabilityAnchor->y(), point.y()));
                StabilityTime = now;
            }
        }
        if (reset) {
            const std::lock_guard guard(AutoLock);
            Candidate.reset();
            CandidateHits = 0;
            CandidateIsElement = false;
            Locked.reset();
            LockExpiry = 0;
            ChildMisses = 0;
        }
    }

    bool IsAutoPointerStableForElement(const QPoint& point) const
    {
        const std::lock_guard guard(PointerLock);
        return Mode.load() == DetectMode::Auto && StabilityAnchor &&
               Scheduler->NowMs() - StabilityTime >= StableAfterMs &&
               Distance(point, *StabilityAnchor) <= StableRadiusPx;
    }

    bool ShouldKeepLockedElementLockedNoLock(const QPoint& point) const
    {
        if (!Locked || !ExpandRect(*Locked, LockMarginPx).contains(point))
            return false;
        if (Scheduler->NowMs() <= LockExpiry)
            return true;
        return Locked->contains(point);
    }

    void ApplyAutoWindowFirst(const QPoint& point)
    {
        const std::optional<QRect> window = Window->DetectWindowAt(point);
        std::optional<QRect> highlight;
        {
            const std::lock_guard guard(AutoLock);
            LastWindow = window;
            if (ShouldKeepLockedElementLockedNoLock(point)) {
                highlight = Locked;
            } else {
                Locked.reset();
                LockExpiry = 0;
                highlight = window;
            }
        }
        SetHighlight(highlight);
    }

    // Counts a hit of rect as the candidate; true when it is locked now.
    bool CountCandidate(const QRect& rect, bool isElement, bool& isNew)
    {
        const std::lock_guard guard(AutoLock);
        if (Candidate && AreSimilarRects(*Candidate, rect)) {
            ++CandidateHits;
            isNew = false;
        } else {
            Candidate = rect;
            CandidateHits = 1;
            isNew = true;
        }
        CandidateIsElement = isElement;
        return CandidateHits >= 2;
    }

    void ProbeAutoChildWindow(const QPoint& point)
    {
        if (Paused.load() || !IsAutoPointerStableForElement(point))
            return;
        std::optional<QRect> window;
        {
            const std::lock_guard guard(AutoLock);
            window = LastWindow;
        }
        std::optional<QRect> child;
        try {
            child = ChildWindow->DetectChildWindowAt(point, window);
        } catch (...) {
            child.reset();
        }
        if (!child) {
            ResetChildCandidate();
            bool askElements = false;
            {
                const std::lock_guard guard(AutoLock);
                if (++ChildMisses >= 2) {
                    ChildMisses = 0;
                    askElements = true;
                }
            }
            if (askElements) {
                Scheduler->Schedule(0, [weak = weak_from_this(), point] {
                    if (const auto self = weak.lock())
                        self->ProbeAutoUiaElement(point);
                });
            }
            ScheduleAutoStableProbe(MissProbeDelayMs);
            return;
        }
        bool isNew = false;
        const bool lock = CountCandidate(*child, false, isNew);
        if (isNew)
            ScheduleAutoStableProbe(CandidateProbeDelayMs);
        if (lock) {
            LockAutoElement(*child);
            SetHighlight(child);
        }
    }

    void ProbeAutoUiaElement(const QPoint& point)
    {
        if (!IsLiveIn(DetectMode::Auto) || !IsAutoPointerStableForElement(point))
            return;
        try {
            const std::optional<ElementChain> chain =
                Worker->Detector()->DetectElementHierarchyAt(point, Worker->IgnoredWindow());
            // A first tree read can take a while: a pointer that moved
            // meanwhile is no longer resting on what was found.
            if (!chain || chain->isEmpty() || !IsLiveIn(DetectMode::Auto) || !IsAutoPointerStableForElement(point))
                return;
            const QRect element = chain->first();
            std::optional<QRect> window;
            {
                const std::lock_guard guard(AutoLock);
                window = LastWindow;
            }
            if (!IsStrongElementRectForAuto(point, element, window))
                return;
            bool isNew = false;
            if (CountCandidate(element, true, isNew)) {
                LockAutoElement(element);
                SetHighlight(element);
            }
        } catch (const std::exception& error) {
            AppLogger::Warn(u"AutoDetectController: auto UIA probe threw: " + ExceptionText(error));
        }
    }

    void ScheduleAutoStableProbe(int delayMs)
    {
        if (!IsLiveIn(DetectMode::Auto))
            return;
        const quint64 generation = StableGeneration.fetch_add(1) + 1;
        const QPoint expected = Pointer();
        Scheduler->Schedule(std::max(1, delayMs), [weak = weak_from_this(), generation, expected] {
            const auto self = weak.lock();
            if (!self || !self->IsLiveIn(DetectMode::Auto) || self->StableGeneration.load() != generation)
                return;
            const QPoint pointer = self->Pointer();
            if (Distance(expected, pointer) > StableRadiusPx)
                return;
            const qint64 now = self->Scheduler->NowMs();
            if (now - self->LastStableProbe.load() <= MinStableProbeGapMs)
                return;
            self->LastStableProbe.store(now);
            self->ProbeAutoChildWindow(pointer);
        });
    }
};

AutoDetectController::AutoDetectController(Detectors detectors)
    : m_state(std::make_shared<State>())
{
    State& state = *m_state;
    state.Scheduler = detectors.Scheduler ? std::move(detectors.Scheduler) : DetectionScheduler::System();
    state.Window = detectors.Window ? std::move(detectors.Window) : std::make_shared<WindowDetector>(state.Scheduler);
    state.ChildWindow =
        detectors.ChildWindow ? std::move(detectors.ChildWindow) : std::make_shared<ChildWindowDetector>();
    if (detectors.Worker) {
        state.Worker = std::move(detectors.Worker);
    } else {
        ElementDetector::Environment environment;
        environment.Scheduler = state.Scheduler;
        state.Worker = std::make_shared<FastMsaaWorker>(std::make_shared<ElementDetector>(std::move(environment)),
                                                        state.Scheduler);
    }
    state.WorkerToken = state.Worker->ElementChanged().Add(
        [weak = std::weak_ptr<State>(m_state)](const std::optional<ElementChain>& chain, const QPoint&) {
            if (const auto self = weak.lock())
                self->OnWorkerElementChanged(chain);
        });
}

AutoDetectController::~AutoDetectController()
{
    Dispose();
}

AutoDetectController::HighlightChangedEvent& AutoDetectController::HighlightChanged()
{
    return m_state->HighlightChanged;
}

std::optional<QRect> AutoDetectController::CurrentHighlight() const
{
    const std::lock_guard guard(m_state->HighlightLock);
    return m_state->Highlight;
}

DetectMode AutoDetectController::Mode() const
{
    return m_state->Mode.load();
}

void AutoDetectController::SetMode(DetectMode mode)
{
    State& state = *m_state;
    if (state.Disposed.load())
        ThrowDisposed();
    if (state.Mode.load() == mode)
        return;
    state.Mode.store(mode);
    state.SetHighlight(std::nullopt);
    state.CancelDwell();
    {
        const std::lock_guard guard(state.HighlightLock);
        state.UserChoseLevel = false;
    }
    state.ApplyModeToWorker();
}

bool AutoDetectController::IsPaused() const
{
    return m_state->Paused.load();
}

void AutoDetectController::SetPaused(bool paused)
{
    State& state = *m_state;
    state.Paused.store(paused);
    state.Worker->SetPaused(paused);
    if (!paused)
        return;
    state.SetHighlight(std::nullopt);
    state.ResetAutoCandidate();
    state.ClearAutoElementLock();
    state.CancelDwell();
    state.ClearChain();
}

int AutoDetectController::ElementDwellMs() const
{
    return m_state->DwellMs.load();
}

void AutoDetectController::SetElementDwellMs(int milliseconds)
{
    m_state->DwellMs.store(milliseconds);
}

double AutoDetectController::ElementDwellDeadbandPx() const
{
    return m_state->DeadbandPx.load();
}

void AutoDetectController::SetElementDwellDeadbandPx(double pixels)
{
    m_state->DeadbandPx.store(pixels);
}

void AutoDetectController::RegisterOverlayWindow(NativeHandle handle)
{
    m_state->Window->AddExcludedWindow(handle);
    m_state->ChildWindow->SetIgnoredWindow(handle);
    m_state->Worker->SetIgnoredWindow(handle);
}

void AutoDetectController::RefreshWindowSnapshot()
{
    m_state->Window->RefreshWindowSnapshot();
}

void AutoDetectController::Start()
{
    State& state = *m_state;
    if (state.Disposed.load())
        ThrowDisposed();
    if (state.Started.exchange(true))
        return;
    state.ApplyModeToWorker();
}

void AutoDetectController::Stop()
{
    State& state = *m_state;
    if (!state.Started.exchange(false))
        return;
    try {
        state.Worker->Stop();
    } catch (...) {
        // The capture ends either way.
    }
    state.SetHighlight(std::nullopt);
    state.CancelDwell();
    state.ClearChain();
}

void AutoDetectController::Dispose()
{
    State& state = *m_state;
    if (state.Disposed.load())
        return;
    Stop();
    state.Disposed.store(true);
    try {
        state.Worker->ElementChanged().Remove(state.WorkerToken);
    } catch (...) {
    }
    try {
        state.Worker->Dispose();
    } catch (...) {
    }
}

void AutoDetectController::NotifyPointerMoved(const QPoint& point)
{
    State& state = *m_state;
    if (!state.IsLive())
        return;
    {
        const std::lock_guard guard(state.PointerLock);
        state.LastPointer = point;
    }
    state.UpdateAutoPointerStability(point);
    switch (state.Mode.load()) {
    case DetectMode::Window:
        state.SetHighlight(state.Window->DetectWindowAt(point));
        break;
    case DetectMode::Element:
        state.UpdateElementDwell(point);
        break;
    case DetectMode::Auto:
        state.ApplyAutoWindowFirst(point);
        state.ProbeAutoChildWindow(point);
        state.ScheduleAutoStableProbe(MoveProbeDelayMs);
        break;
    case DetectMode::None:
        break;
    }
}

void AutoDetectController::ChangeHighlightLevel(int delta)
{
    m_state->ChangeHighlightLevel(delta);
}

void AutoDetectController::PrewarmElementSnapshots(const QPoint& point)
{
    State& state = *m_state;
    if (state.Disposed.load() || state.Mode.load() != DetectMode::Element)
        return;
    try {
        state.Worker->Detector()->PrewarmSnapshots(point);
    } catch (const std::exception& error) {
        AppLogger::Warn(u"AutoDetectController.PrewarmElementSnapshots failed: " + ExceptionText(error));
    }
}

void AutoDetectController::PrefetchInitialHighlight(const QPoint& point, bool allowElement)
{
    State& state = *m_state;
    const DetectMode mode = state.Mode.load();
    if (state.Disposed.load() || mode == DetectMode::None)
        return;
    try {
        if (mode == DetectMode::Window || mode == DetectMode::Auto) {
            state.SetHighlight(state.Window->DetectWindowAt(point));
            return;
        }
        if (!allowElement)
            return;
        // Never waits for a tree read here: the prewarm read what it could.
        const std::optional<ElementChain> chain = state.Worker->Detector()->DetectElementHierarchyAt(
            point, state.Worker->IgnoredWindow(), ElementDetector::SnapshotUse::CachedOnly);
        if (!chain || chain->isEmpty())
            return;
        {
            const std::lock_guard guard(state.HighlightLock);
            state.Chain = *chain;
            state.ChainIndex = 0;
            state.UserChoseLevel = false;
        }
        state.SetHighlight(chain->first());
    } catch (const std::exception& error) {
        AppLogger::Warn(u"AutoDetectController.PrefetchInitialHighlight failed: " + ExceptionText(error));
    }
}

const std::shared_ptr<WindowDetector>& AutoDetectController::WindowDetectorInstance() const
{
    return m_state->Window;
}

const std::shared_ptr<ChildWindowDetector>& AutoDetectController::ChildWindowDetectorInstance() const
{
    return m_state->ChildWindow;
}

const std::shared_ptr<FastMsaaWorker>& AutoDetectController::Worker() const
{
    return m_state->Worker;
}

double AutoDetectController::Distance(const QPoint& a, const QPoint& b)
{
    return std::hypot(double(a.x()) - double(b.x()), double(a.y()) - double(b.y()));
}

QRect AutoDetectController::ExpandRect(const QRect& rect, int margin)
{
    return QRect(rect.x() - margin, rect.y() - margin, rect.width() + 2 * margin, rect.height() + 2 * margin);
}

bool AutoDetectController::AreSimilarRects(const QRect& a, const QRect& b)
{
    const int largest = std::max({std::abs(a.x() - b.x()), std::abs(a.y() - b.y()), std::abs(a.width() - b.width()),
                                  std::abs(a.height() - b.height())});
    if (largest > 10)
        return false;
    const double areaA = std::max(1.0, Area(a));
    const double areaB = std::max(1.0, Area(b));
    return std::abs(areaA - areaB) / std::max(areaA, areaB) <= 0.18;
}

bool AutoDetectController::IsReasonableElementRect(const QPoint& point, const std::optional<QRect>& element,
                                                   const std::optional<QRect>& window)
{
    if (!element || IsAllZero(*element) || element->width() <= 2 || element->height() <= 2 || !element->contains(point))
        return false;
    if (!window || IsAllZero(*window))
        return element->width() <= 12000 && element->height() <= 8000;
    return Area(*element) < 0.92 * std::max(1.0, Area(*window)) && element->width() <= window->width() + 4 &&
           element->height() <= window->height() + 4;
}

bool AutoDetectController::IsStrongElementRectForAuto(const QPoint& point, const std::optional<QRect>& element,
                                                      const std::optional<QRect>& window)
{
    if (!IsReasonableElementRect(point, element, window) || !window || IsAllZero(*window))
        return false;
    if (Area(*element) > 0.35 * std::max(1.0, Area(*window)) || element->width() > 0.7 * window->width() ||
        element->height() > 0.7 * window->height() || element->width() >= window->width() - 12)
        return false;
    return element->height() < window->height() - 12;
}

} // namespace Ostrane::Core::Capture
