#include "platform/x11/TopmostGuards.h"

#include "platform/messaging/MessageOnlyWindow.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QSet>

#include <atomic>
#include <mutex>

namespace Ostrane::Platform::X11 {
namespace {

constexpr quintptr CheckTimerId = 1;
// WParam: a window to watch for changes of its state.
constexpr quint32 WatchMessage = WindowMessage::WmUser + 0x20;
constexpr int PumpTimeoutMs = 3000;

const QByteArray AboveState = QByteArrayLiteral("_NET_WM_STATE_ABOVE");

bool IsAbove(XcbConnection& connection, xcb_window_t window)
{
    return X11WindowOps::NetWmState(connection, window).contains(connection.Atom(AboveState));
}

void PutOnTop(XcbConnection& connection, xcb_window_t window)
{
    if (X11WindowOps::IsOverrideRedirect(connection, window))
        X11WindowOps::RaiseOverOtherClients(connection, window);
    else if (!IsAbove(connection, window))
        X11WindowOps::ChangeNetWmState(connection, window, true, {AboveState});
}

class Guards
{
public:
    static Guards& Instance()
    {
        static Guards guards;
        return guards;
    }

    bool Add(NativeHandle window)
    {
        {
            const std::lock_guard guard(m_lock);
            if (m_windows.contains(window))
                return true;
        }
        // The pump watches the window from its next pass: the caller does not
        // wait for a thread switch and the server. A window gone by then is
        // forgotten at the next check.
        if (!m_pump.PostMessage(WatchMessage, static_cast<quintptr>(window)))
            return false;
        const std::lock_guard guard(m_lock);
        m_windows.insert(window);
        m_pump.SetTimer(CheckTimerId, TopmostGuards::CheckIntervalMs);
        return true;
    }

    bool Remove(NativeHandle window)
    {
        if (!Forget(window))
            return false;
        try {
            m_pump.InvokeOnPumpThread<void>(
                [window] {
                    if (XcbConnection* connection = NativeMethods::ThreadConnection()) {
                        const uint32_t none = 0;
                        xcb_change_window_attributes(connection->Raw(), static_cast<xcb_window_t>(window),
                                                     XCB_CW_EVENT_MASK, &none);
                        xcb_flush(connection->Raw());
                    }
                },
                PumpTimeoutMs);
        } catch (...) {
            // A window that is gone needs no deselecting.
        }
        return true;
    }

    bool Contains(NativeHandle window)
    {
        const std::lock_guard guard(m_lock);
        return m_windows.contains(window);
    }

    quint64 CheckCount() const { return m_checks.load(); }

private:
    Guards()
    {
        m_pump.AddMessageHandler([this](const WindowMessage& message) { OnMessage(message); });
        m_pump.WaitForReady(PumpTimeoutMs);
    }

    bool Forget(NativeHandle window)
    {
        const std::lock_guard guard(m_lock);
        if (!m_windows.remove(window))
            return false;
        if (m_windows.isEmpty())
            m_pump.KillTimer(CheckTimerId);
        return true;
    }

    QSet<NativeHandle> Snapshot()
    {
        const std::lock_guard guard(m_lock);
        return m_windows;
    }

    // Pump thread.
    void OnMessage(const WindowMessage& message)
    {
        XcbConnection* connection = NativeMethods::ThreadConnection();
        if (!connection)
            return;
        if (message.Msg == WatchMessage) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection->Raw(), static_cast<xcb_window_t>(message.WParam),
                                         XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection->Raw());
            return;
        }
        if (message.Msg == WindowMessage::WmTimer && message.WParam == CheckTimerId) {
            for (const NativeHandle window : Snapshot()) {
                if (!X11WindowOps::Exists(*connection, static_cast<xcb_window_t>(window)))
                    Forget(window);
                else if (Contains(window))
                    PutOnTop(*connection, static_cast<xcb_window_t>(window));
            }
            ++m_checks;
            return;
        }
        if (message.Msg != WindowMessage::WmXEvent || !message.Event)
            return;
        switch (message.WParam) {
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(message.Event);
            if (destroyed->window == destroyed->event)
                Forget(destroyed->window);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(message.Event);
            if (changed->atom == connection->Atom(QByteArrayLiteral("_NET_WM_STATE")) && Contains(changed->window))
                PutOnTop(*connection, changed->window);
            break;
        }
        default:
            break;
        }
    }

    std::mutex m_lock;
    QSet<NativeHandle> m_windows;
    std::atomic<quint64> m_checks = 0;
    MessageOnlyWindow m_pump;
};

} // namespace

bool TopmostGuards::Add(NativeHandle window)
{
    return Guards::Instance().Add(window);
}

bool TopmostGuards::Remove(NativeHandle window)
{
    return Guards::Instance().Remove(window);
}

bool TopmostGuards::Contains(NativeHandle window)
{
    return Guards::Instance().Contains(window);
}

quint64 TopmostGuards::CheckCount()
{
    return Guards::Instance().CheckCount();
}

} // namespace Ostrane::Platform::X11
