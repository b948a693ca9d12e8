#pragma once

#include "platform/native/NativeHandle.h"
#include "platform/accessibility/AutomationElement.h"
#include "platform/accessibility/AutomationInstance.h"

#include <QString>

#include <functional>
#include <memory>

namespace Ostrane::Platform::Accessibility {

// What the element detector needs from the desktop's accessibility
// service (AT-SPI): one automation object for the process and cached
// element trees of windows. None of the functions raises; each failure
// yields none, 0 or false. Elements are owned by their holders.
class UIAutomationHelper
{
public:
    UIAutomationHelper() = delete;

    using LogHandlerFunction = std::function<void(const QString& line)>;

    // The process's automation object, made on the first call; when that
    // fails, none now and for the rest of the process.
    static std::shared_ptr<AutomationInstance> GetAutomationInstance();

    static AutomationElementPtr ElementFromHandle(NativeHandle hwnd);
    static AutomationElementPtr
    ElementFromHandleBuildCache(NativeHandle hwnd, const std::shared_ptr<AutomationCacheRequest>& cacheRequest);
    // Scope 7 is the element, its children and all descendants.
    static std::shared_ptr<AutomationCacheRequest> CreateCacheRequest(const QList<int>& propertyIds, int scope);
    // The cached rectangle when it has a positive width and height.
    static std::optional<QRect> GetCachedBoundingRectangle(const AutomationElementPtr& element);
    // True for none, so a caller skips it.
    static bool GetCachedIsOffscreen(const AutomationElementPtr& element);
    static AutomationElementArray GetCachedChildren(const AutomationElementPtr& element);
    static int GetElementArrayLength(const AutomationElementArray& array);
    static AutomationElementPtr GetElementArrayItem(const AutomationElementArray& array, int index);

    // Receives this class's messages; set by the entry point.
    static void SetLogHandler(LogHandlerFunction handler);
    static LogHandlerFunction LogHandler();

    // Makes the automation object with this source instead of the
    // desktop's; only before the first GetAutomationInstance (tests).
    static void SetSourceFactory(std::function<std::unique_ptr<AccessibleSource>()> factory);
};

} // namespace Ostrane::Platform::Accessibility
