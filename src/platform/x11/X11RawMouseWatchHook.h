#pragma once

#include "platform/gestures/MouseHookEvent.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Ostrane::Platform {

class X11RawButtonMonitor;

// An observe-only mouse hook: presses, releases, wheel notches and motion
// anywhere on the display, from XInput2 raw events on a thread and
// connection of its own. It sees input that other clients grabbed too, and
// it cannot swallow any. The callback runs on the hook's thread and must
// only post.
class X11RawMouseWatchHook
{
public:
    using Callback = std::function<void(const MouseHookEvent& event)>;

    struct InstallResult
    {
        std::unique_ptr<X11RawMouseWatchHook> Hook;
        QString Error;
    };
    static InstallResult Install(Callback callback);

    // Stops the thread and waits for it.
    ~X11RawMouseWatchHook();
    X11RawMouseWatchHook(const X11RawMouseWatchHook&) = delete;
    X11RawMouseWatchHook& operator=(const X11RawMouseWatchHook&) = delete;

private:
    X11RawMouseWatchHook(std::unique_ptr<X11RawButtonMonitor> monitor, Callback callback);
    void Run();

    std::unique_ptr<X11RawButtonMonitor> m_monitor;
    Callback m_callback;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace Ostrane::Platform
