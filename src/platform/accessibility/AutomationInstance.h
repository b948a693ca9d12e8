#pragma once

#include "platform/native/NativeHandle.h"
#include "platform/accessibility/AccessibilityWorker.h"
#include "platform/accessibility/AccessibleSource.h"
#include "platform/accessibility/AutomationElement.h"

#include <memory>

namespace Ostrane::Platform::Accessibility {

// An accessibility tree held open: while the holder keeps it, the
// application keeps its accessibility tree built.
using HeldAccessible = std::shared_ptr<const void>;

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
    HeldAccessible HoldAccessible(NativeHandle window);

    // For tests: whether the caller is on the accessibility thread.
    bool IsAccessibilityThread() const { return m_worker->IsWorkerThread(); }

private:
    std::shared_ptr<AccessibleSource> m_source;
    std::shared_ptr<AccessibilityWorker> m_worker;
};

} // namespace Ostrane::Platform::Accessibility
