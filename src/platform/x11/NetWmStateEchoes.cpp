#include "platform/x11/NetWmStateEchoes.h"

#include "platform/native/NativeMethods.h"
#include "platform/x11/XcbConnection.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include <xcb/xcb.h>

namespace Ostrane::Platform::X11 {

namespace {

// Owned by the application, so that it leaves the event dispatcher with it.
class EchoFilter final : public QObject, public QAbstractNativeEventFilter
{
public:
    using QObject::QObject;

    void Expect(xcb_window_t window, xcb_atom_t netWmState)
    {
        m_netWmState = netWmState;
        m_windows.insert(window);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (m_windows.isEmpty() || eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (change->atom == m_netWmState && change->state == XCB_PROPERTY_NEW_VALUE &&
                m_windows.contains(change->window))
                change->state = XCB_PROPERTY_DELETE;
            break;
        }
        case XCB_MAP_NOTIFY:
            m_windows.remove(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            break;
        case XCB_REPARENT_NOTIFY:
            m_windows.remove(reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            m_windows.remove(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    xcb_atom_t m_netWmState = XCB_ATOM_NONE;
    QSet<xcb_window_t> m_windows;
};

} // namespace

void NetWmStateEchoes::ExpectBeforeMap(xcb_window_t window, xcb_atom_t netWmState)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || window == XCB_WINDOW_NONE || netWmState == XCB_ATOM_NONE)
        return;
    static QPointer<EchoFilter> filter;
    if (filter == nullptr) {
        filter = new EchoFilter(app);
        app->installNativeEventFilter(filter);
    }
    filter->Expect(window, netWmState);
}

void NetWmStateEchoes::ExpectBeforeFirstMap(QWindow& window)
{
    if (window.isVisible() ||
        (window.windowStates() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    if (XcbConnection* atoms = NativeMethods::ThreadConnection())
        ExpectBeforeMap(static_cast<xcb_window_t>(window.winId()), atoms->Atom(QByteArrayLiteral("_NET_WM_STATE")));
}

} // namespace Ostrane::Platform::X11
