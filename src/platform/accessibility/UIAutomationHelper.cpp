#include "platform/accessibility/UIAutomationHelper.h"

#include "platform/x11/AtspiAccessibleSource.h"

#include <mutex>

namespace Ostrane::Platform::Accessibility {
namespace {

struct Creation
{
    std::mutex Lock;
    bool Attempted = false;
    std::shared_ptr<AutomationInstance> Instance;
    // Kept, never handed out: its thread may still be inside the failed call.
    std::shared_ptr<AutomationInstance> Failed;
    std::function<std::unique_ptr<AccessibleSource>()> Factory;
};

Creation& TheCreation()
{
    static Creation creation;
    return creation;
}

std::mutex g_logLock;
UIAutomationHelper::LogHandlerFunction g_logHandler;

void Log(const QString& line)
{
    const auto handler = UIAutomationHelper::LogHandler();
    if (handler)
        handler(line);
}

} // namespace

std::shared_ptr<AutomationInstance> UIAutomationHelper::GetAutomationInstance()
{
    Creation& creation = TheCreation();
    const std::lock_guard guard(creation.Lock);
    if (creation.Instance || creation.Attempted)
        return creation.Instance;
    creation.Attempted = true;
    std::unique_ptr<AccessibleSource> source =
        creation.Factory ? creation.Factory() : std::make_unique<X11::AtspiAccessibleSource>();
    auto instance = std::make_shared<AutomationInstance>(std::move(source));
    const quint32 result = instance->Connect();
    if (result != 0) {
        Log(u"UIAutomationHelper: CoCreateInstance failed with hr = 0x" +
            QStringLiteral("%1").arg(result, 8, 16, QLatin1Char('0')).toUpper());
        creation.Failed = std::move(instance);
        return nullptr;
    }
    creation.Instance = std::move(instance);
    Log(QStringLiteral("UIAutomationHelper: Successfully created IUIAutomation instance."));
    return creation.Instance;
}

AutomationElementPtr UIAutomationHelper::ElementFromHandle(NativeHandle hwnd)
{
    const auto instance = hwnd ? GetAutomationInstance() : nullptr;
    return instance ? instance->ElementFromHandle(hwnd) : nullptr;
}

AutomationElementPtr
UIAutomationHelper::ElementFromHandleBuildCache(NativeHandle hwnd,
                                                const std::shared_ptr<AutomationCacheRequest>& cacheRequest)
{
    if (!hwnd || !cacheRequest)
        return nullptr;
    const auto instance = GetAutomationInstance();
    return instance ? instance->ElementFromHandleBuildCache(hwnd, *cacheRequest) : nullptr;
}

std::shared_ptr<AutomationCacheRequest> UIAutomationHelper::CreateCacheRequest(const QList<int>& propertyIds, int scope)
{
    if (!GetAutomationInstance())
        return nullptr;
    auto request = std::make_shared<AutomationCacheRequest>();
    request->TreeScope = scope;
    request->PropertyIds = propertyIds;
    return request;
}

std::optional<QRect> UIAutomationHelper::GetCachedBoundingRectangle(const AutomationElementPtr& element)
{
    if (!element || !element->CachedBoundingRectangle)
        return std::nullopt;
    const QRect& rect = *element->CachedBoundingRectangle;
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

bool UIAutomationHelper::GetCachedIsOffscreen(const AutomationElementPtr& element)
{
    return !element || element->CachedIsOffscreen.value_or(false);
}

AutomationElementArray UIAutomationHelper::GetCachedChildren(const AutomationElementPtr& element)
{
    return element ? element->CachedChildren : nullptr;
}

int UIAutomationHelper::GetElementArrayLength(const AutomationElementArray& array)
{
    return array ? static_cast<int>(array->size()) : 0;
}

AutomationElementPtr UIAutomationHelper::GetElementArrayItem(const AutomationElementArray& array, int index)
{
    if (!array || index < 0 || index >= array->size())
        return nullptr;
    return array->at(index);
}

void UIAutomationHelper::SetLogHandler(LogHandlerFunction handler)
{
    const std::lock_guard guard(g_logLock);
    g_logHandler = std::move(handler);
}

UIAutomationHelper::LogHandlerFunction UIAutomationHelper::LogHandler()
{
    const std::lock_guard guard(g_logLock);
    return g_logHandler;
}

void UIAutomationHelper::SetSourceFactory(std::function<std::unique_ptr<AccessibleSource>()> factory)
{
    Creation& creation = TheCreation();
    const std::lock_guard guard(creation.Lock);
    creation.Factory = std::move(factory);
}

} // namespace Ostrane::Platform::Accessibility
