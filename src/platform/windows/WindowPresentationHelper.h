#pragma once

#include "platform/native/NativeHandle.h"

#include <functional>

class QWidget;

namespace Ostrane::Services {

// Shows and activates toolkit windows without a visible flash: a window is
// hidden while it draws its first frame and revealed after it. Hiding
// ("cloaking") is an opacity of 0, which needs a compositing manager;
// without one the window shows as it draws. UI thread only.
class WindowPresentationHelper
{
public:
    WindowPresentationHelper() = delete;

    using Action = std::function<void()>;
    // Receives the reveal action and calls it when the window is ready.
    using RevealGate = std::function<void(Action reveal)>;

    static constexpr int DefaultFallbackMs = 2500;
    // How long the two frames may take before the window is revealed anyway.
    static constexpr int FrameFallbackMs = 160;

    // False without a native window or a compositing manager, or on failure.
    static bool TrySetCloaked(QWidget* window, bool cloaked);
    // A visible window is only brought to the front (beforeReveal, then
    // afterReveal). Otherwise it is shown cloaked and revealed after two
    // frames (at the latest after 160 ms), or when the gate says so (at the
    // latest after fallbackMs, with a warning). The reveal runs once:
    // beforeReveal, uncloak, activation when asked, afterReveal.
    static void ShowSmoothly(QWidget* window, Action afterReveal = {}, Action beforeReveal = {}, bool activate = true,
                             RevealGate revealGate = {}, int fallbackMs = DefaultFallbackMs);
    static void BringToForeground(QWidget* window);
    // Restores an iconified window and asks the window manager to activate it.
    static bool BringNativeToForeground(Platform::NativeHandle hwnd);
};

} // namespace Ostrane::Services
