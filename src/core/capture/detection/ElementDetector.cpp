#include "core/capture/detection/ElementDetector.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "core/capture/detection/DetectionRects.h"
#include "platform/accessibility/UIAutomationHelper.h"
#include "platform/windows/WindowHelper.h"

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Ostrane::Core::Capture {

using Platform::NativeHandle;
using Platform::WindowHelper;
using namespace Platform::Accessibility;

namespace {

struct WindowEntry
{
    NativeHandle Handle = 0;
    QRect Bounds;
};

struct CacheEntry
{
    std::shared_ptr<const ElementSnapshot> Snapshot;
    ElementDetector::SnapshotState State = ElementDetector::SnapshotState::Building;
    quint64 Session = 0;
};

QString Hwnd(NativeHandle handle)
{
    return QString::number(handle);
}

// How long a caller waits for a read beyond its budget: the accessibility
// thread may first finish another window's read.
constexpr int WaitMarginMs = AutomationInstance::CallTimeoutMs;

} // namespace

class ElementDetector::State : public std::enable_shared_from_this<State>
{
public:
    explicit State(Environment environment)
        : Env(std::move(environment))
    {
        if (!Env.Automation)
            Env.Automation = [] { return UIAutomationHelper::GetAutomationInstance(); };
        if (!Env.ListWindows)
            Env.ListWindows = [] { return WindowHelper::EnumerateVisibleTopLevelWindows(); };
        if (!Env.WindowBounds)
            Env.WindowBounds = [](NativeHandle window) { return WindowHelper::GetWindowBounds(window); };
        if (!Env.Scheduler)
            Env.Scheduler = DetectionScheduler::System();
        Cancel = std::make_shared<std::atomic<bool>>(false);
    }

    Environment Env;
    std::atomic<NativeHandle> Ignored{0};
    std::atomic<bool> Cleared{false};

    mutable std::mutex WindowLock;
    QList<WindowEntry> Windows;

    std::mutex RefreshLock;
    std::optional<qint64> LastRefresh;

    mutable std::mutex CacheLock;
    QHash<NativeHandle, CacheEntry> Cache;
    quint64 Session = 1;
    std::shared_ptr<std::atomic<bool>> Cancel;

    std::mutex HoldsLock;
    NativeHandle Activating = 0;
    HeldAccessible HeldMsaa;
    AutomationElementPtr HeldUia;
    qint64 ActivationPauseUntil = 0;

    std::mutex WarmupLock;
    std::function<void()> Warmup;

    std::mutex AutomationLock;
    std::shared_ptr<AutomationInstance> Automation;

    std::shared_ptr<AutomationInstance> GetAutomation()
    {
        const std::lock_guard guard(AutomationLock);
        if (!Automation)
            Automation = Env.Automation();
        return Automation;
    }

    QList<WindowEntry> ListWindows(NativeHandle leaveOut) const
    {
        QList<WindowEntry> windows;
        for (const NativeHandle window : Env.ListWindows()) {
            if (window == 0 || (leaveOut != 0 && window == leaveOut))
                continue;
            const QRect bounds = Env.WindowBounds(window);
            if (bounds.width() > 2 && bounds.height() > 2)
                windows.append(WindowEntry{window, bounds});
        }
        return windows;
    }

    void RefreshWindowSnapshot()
    {
        QList<WindowEntry> windows = ListWindows(Ignored.load());
        const std::lock_guard guard(WindowLock);
        Windows = std::move(windows);
    }

    NativeHandle LookupSnapshot(const QPoint& point) const
    {
        const NativeHandle ignored = Ignored.load();
        const std::lock_guard guard(WindowLock);
        for (const WindowEntry& entry : Windows) {
            if (entry.Handle != ignored && entry.Bounds.contains(point))
                return entry.Handle;
        }
        return 0;
    }

    NativeHandle GetHwndFromSnapshot(const QPoint& point)
    {
        if (const NativeHandle found = LookupSnapshot(point))
            return found;
        {
            const std::lock_guard guard(RefreshLock);
            const qint64 now = Env.Scheduler->NowMs();
            if (LastRefresh && now - *LastRefresh < RefreshIntervalMs)
                return 0;
            LastRefresh = now;
        }
        RefreshWindowSnapshot();
        return LookupSnapshot(point);
    }

    void RaiseWarmup()
    {
        std::function<void()> handler;
        {
            const std::lock_guard guard(WarmupLock);
            handler = Warmup;
        }
        if (!handler)
            return;
        try {
            handler();
        } catch (...) {
            // A failing listener never breaks the build.
        }
    }

    // Detaches the holds under the lock; they are released by the caller,
    // outside it.
    std::pair<HeldAccessible, AutomationElementPtr> TakeHoldsNoLock()
    {
        return {std::exchange(HeldMsaa, nullptr), std::exchange(HeldUia, nullptr)};
    }

    void ReleaseHolds()
    {
        std::pair<HeldAccessible, AutomationElementPtr> released;
        const std::lock_guard guard(HoldsLock);
        released = TakeHoldsNoLock();
    }

    // One tree read on the accessibility thread; done runs there (or here
    // without an automation object).
    void ReadTree(NativeHandle window, quint64 session, AccessibilityWorker::Lane lane,
                  std::function<void(AutomationElementPtr)> done)
    {
        const std::shared_ptr<AutomationInstance> automation = GetAutomation();
        if (!automation) {
            done(nullptr);
            return;
        }
        // A read of a session that is over stops before its first node.
        std::shared_ptr<std::atomic<bool>> cancel;
        {
            const std::lock_guard guard(CacheLock);
            cancel = session == Session ? Cancel : std::make_shared<std::atomic<bool>>(true);
        }
        AutomationReadLimits limits;
        limits.MaxCounted = ElementSnapshot::MaxRectangles;
        limits.Counts = [](const AutomationElement& element) { return ElementSnapshot::IsRecorded(element); };
        limits.BudgetMs = Env.BuildBudgetMs;
        limits.Clock = [scheduler = Env.Scheduler] { return scheduler->NowMs(); };
        limits.Cancelled = [cancel] { return cancel->load(); };
        limits.Lane = lane;
        automation->ReadTreeAsync(window, ElementSnapshot::CacheRequest(), std::move(limits), std::move(done));
    }

    // Claims the window's cache entry. Returns true when the caller builds;
    // otherwise answer holds what the cache has.
    bool BeginBuild(NativeHandle window, std::shared_ptr<const ElementSnapshot>& answer, quint64& session)
    {
        const std::lock_guard guard(CacheLock);
        const auto found = Cache.constFind(window);
        if (found != Cache.cend()) {
            answer = found->State == SnapshotState::Ready ? found->Snapshot : nullptr;
            return false;
        }
        Cache.insert(window, CacheEntry{nullptr, SnapshotState::Building, Session});
        session = Session;
        return true;
    }

    std::shared_ptr<const ElementSnapshot> FinishBuild(NativeHandle window, const QRect& bounds,
                                                       const AutomationElementPtr& root, qint64 startedMs,
                                                       quint64 session, bool readFailed)
    {
        std::shared_ptr<const ElementSnapshot> snapshot;
        if (!readFailed) {
            try {
                snapshot = ElementSnapshot::Build(window, bounds, root);
            } catch (const std::exception& error) {
                AppLogger::Warn(u"ElementSnapshot.Build threw: " + ExceptionText(error));
            }
        }
        const qint64 duration = Env.Scheduler->NowMs() - startedMs;
        const int count = snapshot ? int(snapshot->Rectangles().size()) : 0;
        const bool good = snapshot && count >= MinGoodRectangles;
        {
            const std::lock_guard guard(CacheLock);
            if (Cleared.load() || session != Session) {
                const auto found = Cache.constFind(window);
                if (found != Cache.cend() && found->Session == session)
                    Cache.erase(found);
                return nullptr;
            }
            Cache.insert(window, CacheEntry{good ? snapshot : nullptr,
                                            good ? SnapshotState::Ready : SnapshotState::Empty, session});
        }
        if (good) {
            ReleaseHolds();
            AppLogger::Info(QStringLiteral("ElementDetector: snapshot hwnd=%1 nodes=%2 build=%3ms")
                                .arg(Hwnd(window))
                                .arg(count)
                                .arg(duration));
            RaiseWarmup();
            return snapshot;
        }
        AppLogger::Info(
            QStringLiteral(
                "ElementDetector: empty/collapsed a11y tree for hwnd=%1 (nodes=%2, %3ms, activation scheduled)")
                .arg(Hwnd(window))
                .arg(count)
                .arg(duration));
        StartActivation(window, bounds);
        return nullptr;
    }

    // Builds on the accessibility thread; the caller waits for it.
    std::shared_ptr<const ElementSnapshot> GetOrBuildSnapshot(NativeHandle window)
    {
        std::shared_ptr<const ElementSnapshot> answer;
        quint64 session = 0;
        if (!BeginBuild(window, answer, session))
            return answer;
        struct Wait
        {
            std::mutex Lock;
            std::condition_variable Done;
            bool Finished = false;
            std::shared_ptr<const ElementSnapshot> Result;
        };
        auto wait = std::make_shared<Wait>();
        StartBuild(window, session, AccessibilityWorker::Lane::Normal,
                   [wait](std::shared_ptr<const ElementSnapshot> result) {
                       const std::lock_guard guard(wait->Lock);
                       wait->Result = std::move(result);
                       wait->Finished = true;
                       wait->Done.notify_all();
                   });
        std::unique_lock lock(wait->Lock);
        wait->Done.wait_for(lock, std::chrono::milliseconds(Env.BuildBudgetMs + WaitMarginMs),
                            [&] { return wait->Finished; });
        // A read that is still running settles the entry when it ends.
        return wait->Result;
    }

    void BuildInBackground(NativeHandle window)
    {
        std::shared_ptr<const ElementSnapshot> answer;
        quint64 session = 0;
        if (BeginBuild(window, answer, session))
            StartBuild(window, session, AccessibilityWorker::Lane::Background, {});
    }

    void StartBuild(NativeHandle window, quint64 session, AccessibilityWorker::Lane lane,
                    std::function<void(std::shared_ptr<const ElementSnapshot>)> then)
    {
        const QRect bounds = Env.WindowBounds(window);
        const qint64 started = Env.Scheduler->NowMs();
        ReadTree(window, session, lane,
                 [self = shared_from_this(), window, bounds, started, session,
                  then = std::move(then)](AutomationElementPtr root) {
                     std::shared_ptr<const ElementSnapshot> result;
                     try {
                         result = self->FinishBuild(window, bounds, root, started, session, false);
                     } catch (const std::exception& error) {
                         AppLogger::Warn(u"ElementDetector build threw: " + ExceptionText(error));
                         result = self->FinishBuild(window, bounds, nullptr, started, session, true);
                     }
                     if (then)
                         then(std::move(result));
                 });
    }

    void StartActivation(NativeHandle window, const QRect& bounds)
    {
        quint64 session = 0;
        {
            const std::lock_guard guard(HoldsLock);
            if (window == Activating || Env.Scheduler->NowMs() < ActivationPauseUntil)
                return;
            Activating = window;
        }
        {
            const std::lock_guard guard(CacheLock);
            session = Session;
        }
        Env.Scheduler->Schedule(0, [self = shared_from_this(), window, bounds, session] {
            try {
                self->Activate(window, bounds, session);
            } catch (const std::exception& error) {
                AppLogger::Warn(u"ElementDetector.StartActivation threw: " + ExceptionText(error));
            }
        });
    }

    bool IsCurrent(quint64 session) const
    {
        const std::lock_guard guard(CacheLock);
        return !Cleared.load() && session == Session;
    }

    void Activate(NativeHandle window, const QRect& bounds, quint64 session)
    {
        // Asking is what makes such applications build their tree.
        const std::shared_ptr<AutomationInstance> automation = GetAutomation();
        HeldAccessible msaa = automation ? automation->HoldAccessible(window) : nullptr;
        AutomationElementPtr uia = automation ? automation->ElementFromHandle(window) : nullptr;
        const bool obtained = msaa || uia;
        const bool msaaFound = msaa != nullptr;
        const bool uiaFound = uia != nullptr;
        {
            std::pair<HeldAccessible, AutomationElementPtr> released;
            const std::lock_guard guard(HoldsLock);
            if (!IsCurrent(session) || Activating != window) {
                released = {std::move(msaa), std::move(uia)};
                return;
            }
            released = TakeHoldsNoLock();
            HeldMsaa = std::move(msaa);
            HeldUia = std::move(uia);
        }
        AppLogger::Info(QStringLiteral("ElementDetector: a11y keep-alive for hwnd %1 (msaa=%2, uia=%3)")
                            .arg(Hwnd(window), msaaFound ? u"True" : u"False", uiaFound ? u"True" : u"False"));
        if (!obtained) {
            const std::lock_guard guard(HoldsLock);
            if (Activating == window)
                Activating = 0;
            ActivationPauseUntil = Env.Scheduler->NowMs() + ActivationPauseMs;
            return;
        }
        ScheduleAttempt(window, bounds, session, 1);
    }

    void ScheduleAttempt(NativeHandle window, const QRect& bounds, quint64 session, int attempt)
    {
        Env.Scheduler->Schedule(ActivationRetryMs, [self = shared_from_this(), window, bounds, session, attempt] {
            self->Attempt(window, bounds, session, attempt);
        });
    }

    void EndActivation(NativeHandle window)
    {
        std::pair<HeldAccessible, AutomationElementPtr> released;
        const std::lock_guard guard(HoldsLock);
        // A window activated since keeps its own holds.
        if (Activating != window)
            return;
        Activating = 0;
        released = TakeHoldsNoLock();
    }

    void Attempt(NativeHandle window, const QRect& bounds, quint64 session, int attempt)
    {
        if (!IsCurrent(session)) {
            EndActivation(window);
            return;
        }
        {
            const std::lock_guard guard(CacheLock);
            const auto found = Cache.constFind(window);
            if (found == Cache.cend() || found->State == SnapshotState::Ready) {
                EndActivation(window);
                return;
            }
        }
        ReadTree(window, session, AccessibilityWorker::Lane::Normal,
                 [self = shared_from_this(), window, bounds, session, attempt](AutomationElementPtr root) {
                     self->FinishAttempt(window, bounds, session, attempt, root);
                 });
    }

    void FinishAttempt(NativeHandle window, const QRect& bounds, quint64 session, int attempt,
                       const AutomationElementPtr& root)
    {
        std::shared_ptr<const ElementSnapshot> snapshot;
        try {
            snapshot = ElementSnapshot::Build(window, bounds, root);
        } catch (const std::exception& error) {
            AppLogger::Warn(u"ElementDetector activation rebuild threw: " + ExceptionText(error));
        }
        const bool good = snapshot && snapshot->Rectangles().size() >= MinGoodRectangles && IsCurrent(session);
        if (good) {
            bool activated = false;
            {
                const std::lock_guard guard(CacheLock);
                const auto found = Cache.find(window);
                if (found != Cache.end() && found->State == SnapshotState::Empty && found->Session == session &&
                    !Cleared.load()) {
                    found->State = SnapshotState::Ready;
                    found->Snapshot = snapshot;
                    activated = true;
                }
            }
            if (activated) {
                AppLogger::Info(QStringLiteral("ElementDetector: cold tree activated, hwnd=%1 nodes=%2 attempt=%3")
                                    .arg(Hwnd(window))
                                    .arg(snapshot->Rectangles().size())
                                    .arg(attempt));
                RaiseWarmup();
            }
            EndActivation(window);
            return;
        }
        if (attempt < ActivationAttempts && IsCurrent(session)) {
            ScheduleAttempt(window, bounds, session, attempt + 1);
            return;
        }
        EndActivation(window);
    }

    void ClearSession()
    {
        Cleared.store(true);
        {
            const std::lock_guard guard(WindowLock);
            Windows.clear();
        }
        {
            const std::lock_guard guard(CacheLock);
            Cancel->store(true);
            Cancel = std::make_shared<std::atomic<bool>>(false);
            ++Session;
            Cache.clear();
        }
        std::pair<HeldAccessible, AutomationElementPtr> released;
        const std::lock_guard guard(HoldsLock);
        released = TakeHoldsNoLock();
        Activating = 0;
    }
};

ElementDetector::ElementDetector()
    : ElementDetector(Environment{})
{}

ElementDetector::ElementDetector(Environment environment)
    : m_state(std::make_shared<State>(std::move(environment)))
{}

ElementDetector::~ElementDetector()
{
    // Reads and activations still queued find the session over.
    m_state->ClearSession();
    SetWarmupCompleted({});
}

std::optional<ElementChain> ElementDetector::DetectElementHierarchyAt(const QPoint& point, NativeHandle ignored,
                                                                      SnapshotUse use)
{
    try {
        m_state->Ignored.store(ignored);
        const NativeHandle window = m_state->GetHwndFromSnapshot(point);
        if (window == 0)
            return std::nullopt;
        const auto snapshot =
            use == SnapshotUse::BuildMissing ? m_state->GetOrBuildSnapshot(window) : SnapshotOf(window);
        if (snapshot) {
            if (auto chain = snapshot->HitTestChain(point, MaxChainLength))
                return chain;
        }
        const QRect bounds = m_state->Env.WindowBounds(window);
        if (!IsAllZero(bounds) && bounds.contains(point))
            return ElementChain{bounds};
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::Warn(u"ElementDetector.DetectElementHierarchyAt failed: " + ExceptionText(error));
        return std::nullopt;
    }
}

void ElementDetector::PrewarmSnapshots(const QPoint& point)
{
    QList<WindowEntry> windows;
    try {
        windows = m_state->ListWindows(0);
    } catch (const std::exception& error) {
        AppLogger::Warn(u"ElementDetector.PrewarmSnapshots enum failed: " + ExceptionText(error));
        return;
    }
    const auto cursor = std::find_if(windows.cbegin(), windows.cend(),
                                     [&](const WindowEntry& entry) { return entry.Bounds.contains(point); });
    const NativeHandle cursorWindow = cursor == windows.cend() ? 0 : cursor->Handle;
    if (cursorWindow != 0)
        AppLogger::Info(u"ElementDetector: prewarm cursor window hwnd=" + Hwnd(cursorWindow));
    // The cursor's window is queued first: the others wait behind it and
    // behind every read a detection asks for.
    std::shared_ptr<const ElementSnapshot> answer;
    quint64 session = 0;
    struct Wait
    {
        std::mutex Lock;
        std::condition_variable Done;
        bool Finished = false;
    };
    auto wait = std::make_shared<Wait>();
    bool waiting = false;
    try {
        if (cursorWindow != 0 && m_state->BeginBuild(cursorWindow, answer, session)) {
            waiting = true;
            m_state->StartBuild(cursorWindow, session, AccessibilityWorker::Lane::Normal,
                                [wait](std::shared_ptr<const ElementSnapshot>) {
                                    const std::lock_guard guard(wait->Lock);
                                    wait->Finished = true;
                                    wait->Done.notify_all();
                                });
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(u"ElementDetector prewarm build failed: " + ExceptionText(error));
        waiting = false;
    }
    try {
        for (const WindowEntry& entry : std::as_const(windows)) {
            if (entry.Handle != cursorWindow)
                m_state->BuildInBackground(entry.Handle);
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(u"ElementDetector.PrewarmSnapshots enum failed: " + ExceptionText(error));
    }
    if (!waiting)
        return;
    std::unique_lock lock(wait->Lock);
    wait->Done.wait_for(lock, std::chrono::milliseconds(m_state->Env.BuildBudgetMs + WaitMarginMs),
                        [&] { return wait->Finished; });
}

void ElementDetector::ClearSession()
{
    m_state->ClearSession();
}

void ElementDetector::BeginSession()
{
    m_state->Cleared.store(false);
}

void ElementDetector::RefreshWindowSnapshot()
{
    m_state->RefreshWindowSnapshot();
}

void ElementDetector::SetIgnoredWindow(NativeHandle handle)
{
    m_state->Ignored.store(handle);
}

NativeHandle ElementDetector::IgnoredWindow() const
{
    return m_state->Ignored.load();
}

void ElementDetector::SetWarmupCompleted(std::function<void()> handler)
{
    const std::lock_guard guard(m_state->WarmupLock);
    m_state->Warmup = std::move(handler);
}

std::shared_ptr<const ElementSnapshot> ElementDetector::SnapshotOf(NativeHandle window) const
{
    const std::lock_guard guard(m_state->CacheLock);
    const auto found = m_state->Cache.constFind(window);
    return found == m_state->Cache.cend() ? nullptr : found->Snapshot;
}

std::optional<ElementDetector::SnapshotState> ElementDetector::StateOf(NativeHandle window) const
{
    const std::lock_guard guard(m_state->CacheLock);
    const auto found = m_state->Cache.constFind(window);
    if (found == m_state->Cache.cend())
        return std::nullopt;
    return found->State;
}

} // namespace Ostrane::Core::Capture
