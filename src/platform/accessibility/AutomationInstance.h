#pragma once

#include "platform/accessibility/AccessibilityWorker.h"
#include "platform/accessibility/AccessibleSource.h"
#include "platform/accessibility/AutomationElement.h"
#include "platform/native/NativeHandle.h"

#include <functional>
#include <memory>

namespace Ostrane::Platform::Accessibility {

// An accessibility tree held open: while the holder keeps it, the
// application keeps its accessibility tree built.
using HeldAccessible = std::shared_ptr<const void>;

// Bounds of one tree read on the accessibility thread.
struct AutomationReadLimits
{
    // The read stops, keeping what it has, once this many elements other
    // than the root pass Counts (0: no limit). Elements are read depth first,
    // last child first, so what is kept is what a walk in that order meets
    // before its limit.
    int MaxCounted = 0;
    std::function<bool(const AutomationElement&)> Counts;
    // A read still running BudgetMs after it began (by Clock, the steady
    // clock when empty), or once Cancelled answers true, gives none. Both
    // are checked before each node.
    int BudgetMs = 0;
    std::function<qint64()> Clock;
    std::function<bool()> Cancelled;
    AccessibilityWorker::Lane Lane = AccessibilityWorker::Lane::Normal;
};

// The automation object: the accessibility library behind its one thread.
// Elements come back as cached snapshots (AutomationElement), so callers on
// any thread read them without touching the library.
class AutomationInstance
{
public:
    static constexpr int CallTimeoutMs = 5000;

    explicit AutomationInstance(std::unique_ptr<AccessibleSource> source);
    ~AutomationInstance();
    AutomationInstance(const AutomationInstance&) = delete;
    AutomationInstance& operator=(const AutomationInstance&) = delete;

    // On the accessibility thread; 0 when the library is ready.
    quint32 Connect();

    // The window's element with nothing cached; null when it has none.
    AutomationElementPtr ElementFromHandle(NativeHandle window);
    // The window's element with the request's properties and part of the
    // tree cached; null when it has none.
    AutomationElementPtr ElementFromHandleBuildCache(NativeHandle window, const AutomationCacheRequest& request);
    // The same tree read queued on the accessibility thread within limits;
    // done runs there once with the root, or null.
    void ReadTreeAsync(NativeHandle window, const AutomationCacheRequest& request, AutomationReadLimits limits,
                       std::function<void(AutomationElementPtr)> done);
    HeldAccessible HoldAccessible(NativeHandle window);

    // For tests: whether the caller is on the accessibility thread.
    bool IsAccessibilityThread() const { return m_worker->IsWorkerThread(); }

private:
    std::shared_ptr<AccessibleSource> m_source;
    std::shared_ptr<AccessibilityWorker> m_worker;
};

} // namespace Ostrane::Platform::Accessibility
