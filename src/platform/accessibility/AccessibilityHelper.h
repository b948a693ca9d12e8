#pragma once

#include "platform/native/NativeHandle.h"
#include "platform/accessibility/AutomationInstance.h"

namespace Ostrane::Platform::Accessibility {

class AccessibilityHelper
{
public:
    AccessibilityHelper() = delete;

    // The window's accessible, held while the caller keeps the result, so
    // that applications that build their tree on demand keep it built; none
    // for a null window, a window without one or without the service.
    static HeldAccessible HoldAccessibleForWindow(NativeHandle hwnd);
};

} // namespace Ostrane::Platform::Accessibility
