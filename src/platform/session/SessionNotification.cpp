#include "platform/session/SessionNotification.h"

#include "platform/session/SessionLockWatch.h"

#include <QThread>

#include <chrono>
#include <future>

namespace Ostrane::Platform {
namespace {

// Runs fn on the watch's thread and waits up to timeoutMs for its answer.
template<class T> std::optional<T> RunOnWatchThread(QObject* watch, std::function<T()> fn, int timeoutMs)
{
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    QMetaObject::invokeMethod(
        watch,
        [promise, fn = std::move(fn)] {
            try {
                promise->set_value(fn());
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        },
        Qt::QueuedConnection);
    if (answer.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return std::nullopt;
    return answer.get();
}

} // namespace

SessionNotification::SessionNotification()
{
    m_window.WaitForReady(ReadyTimeoutMs);
    m_handler = m_window.AddMessageHandler([this](const WindowMessage& message) { OnMessage(message); });
    try {
        m_registered.store(m_window.InvokeOnPumpThread<bool>([this] { return Register(); }, RegisterTimeoutMs));
    } catch (...) {
        m_registered.store(false);
    }
}

SessionNotification::~SessionNotification()
{
    Dispose();
}

bool SessionNotification::Register()
{
    const NativeHandle handle = m_window.Handle();
    // The watch only posts; a post after Dispose fails quietly.
    auto window = &m_window;
    m_watch = std::make_unique<SessionLockWatch>([window, handle](bool locked) {
        window->PostMessage(WmWtsSessionChange, locked ? WtsSessionLock : WtsSessionUnlock,
                            static_cast<qintptr>(handle));
    });
    m_watchThread = std::make_unique<QThread>();
    m_watchThread->setObjectName(QStringLiteral("Ostrane.SessionLockWatch"));
    m_watch->moveToThread(m_watchThread.get());
    m_watchThread->start();
    SessionLockWatch* watch = m_watch.get();
    // Within the caller's wait, so that nothing of this runs after it gave up.
    const std::function<bool()> start = [watch] { return watch->Start(); };
    return RunOnWatchThread<bool>(watch, start, RegisterTimeoutMs - 1000).value_or(false);
}

void SessionNotification::Unregister()
{
    if (!m_watchThread)
        return;
    SessionLockWatch* watch = m_watch.get();
    RunOnWatchThread<bool>(
        watch,
        [watch] {
            watch->Stop();
            return true;
        },
        UnregisterTimeoutMs);
}

void SessionNotification::OnMessage(const WindowMessage& message)
{
    if (message.Msg != WmWtsSessionChange)
        return;
    if (message.WParam == WtsSessionUnlock) {
        m_locked = false;
    } else if (message.WParam == WtsSessionLock && !m_locked) {
        m_locked = true;
        emit SessionLocked();
    }
}

void SessionNotification::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_registered.exchange(false)) {
        try {
            m_window.InvokeOnPumpThread<void>([this] { Unregister(); }, UnregisterTimeoutMs);
        } catch (...) {
            // Nothing to report: the watch goes with its thread below.
        }
    }
    m_window.RemoveMessageHandler(m_handler);
    if (m_watchThread) {
        m_watchThread->quit();
        m_watchThread->wait();
        m_watch.reset();
        m_watchThread.reset();
    }
    m_window.Dispose();
}

} // namespace Ostrane::Platform
