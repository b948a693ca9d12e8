#pragma once

#include "platform/messaging/MessageOnlyWindow.h"

#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace Ostrane::Platform {

class SessionLockWatch;

// Tells its owner when the user's session is locked. A message-only window
// receives the session changes that a D-Bus watch (logind, the screen savers)
// posts to it, and raises SessionLocked on its pump thread once per lock:
// several sources reporting the same lock raise it once, an unlock raises
// nothing and makes the next lock count again.
class SessionNotification final : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 WmWtsSessionChange = 0x02B1;
    static constexpr quintptr WtsSessionLock = 7;
    static constexpr quintptr WtsSessionUnlock = 8;
    static constexpr int ReadyTimeoutMs = 3000;
    static constexpr int RegisterTimeoutMs = 3000;
    static constexpr int UnregisterTimeoutMs = 1000;

    // Throws the window's errors when it cannot be made in time. A failed
    // registration leaves IsRegistered false and raises nothing.
    SessionNotification();
    ~SessionNotification() override;

    bool IsRegistered() const { return m_registered.load(); }
    void Dispose();

signals:
    // On the pump thread: handlers only post work.
    void SessionLocked();

private:
    bool Register();
    void Unregister();
    void OnMessage(const WindowMessage& message);

    MessageOnlyWindow m_window;
    MessageOnlyWindow::HandlerToken m_handler = 0;
    std::unique_ptr<QThread> m_watchThread;
    std::unique_ptr<SessionLockWatch> m_watch;
    std::atomic<bool> m_registered{false};
    bool m_locked = false; // pump thread only
    bool m_disposed = false;
};

} // namespace Ostrane::Platform
