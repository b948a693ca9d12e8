#include "platform/accessibility/AccessibilityHelper.h"

#include "platform/accessibility/UIAutomationHelper.h"

namespace Ostrane::Platform::Accessibility {

HeldAccessible AccessibilityHelper::HoldAccessibleForWindow(NativeHandle hwnd)
{
    if (hwnd == 0)
        return nullptr;
    const auto instance = UIAutomationHelper::GetAutomationInstance();
    return instance ? instance->HoldAccessible(hwnd) : nullptr;
}

} // namespace Ostrane::Platform::Accessibility
