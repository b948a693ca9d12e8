#pragma once

#include "platform/messaging/MessageOnlyWindow.h"

#include <functional>
#include <memory>

namespace Ostrane::Core {

// One system-wide key chord (modifier bits Alt 1, Ctrl 2, Shift 4, Win 8 and a
// virtual-key code). The chord is grabbed on the root window; when another
// client holds it, the chord is recognised from XInput2 raw key events
// instead (that client then sees the keys too: X cannot swallow them for
// us). Either way the callback runs on the window's pump thread, so it must
// return at once (post, never work).
//
// Several instances may share one window, each with its own id; without a
// window an instance makes and owns one. Register, Unregister and Dispose
// are for one thread (the UI thread).
class HotKeyManager
{
public:
    using Callback = std::function<void()>;

    static constexpr int PumpTimeoutMs = 3000;

    HotKeyManager(Callback callback, qint32 id, Platform::MessageOnlyWindow* window = nullptr);
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager&) = delete;
    HotKeyManager& operator=(const HotKeyManager&) = delete;

    // True when the chord is active by either route; a registered instance
    // drops its previous chord first. Throws TimeoutError when the pump
    // thread does not take the grab in time.
    bool Register(quint32 modifiers, quint32 virtualKey);
    void Unregister();
    // Idempotent; a disposed instance refuses Register and never calls back.
    void Dispose();

    qint32 Id() const { return m_id; }
    bool IsRegistered() const;
    bool IsRegisteredByGrab() const;
    bool IsRegisteredByRawEvents() const;
    // 0 after a successful Register, else the X error of the failed routes.
    qint32 LastError() const { return m_lastError; }

private:
    struct State;

    qint32 m_id;
    std::unique_ptr<Platform::MessageOnlyWindow> m_ownedWindow;
    Platform::MessageOnlyWindow* m_window;
    std::shared_ptr<State> m_state;
    Platform::MessageOnlyWindow::HandlerToken m_handler = 0;
    qint32 m_lastError = 0;
    bool m_disposed = false;
};

} // namespace Ostrane::Core
