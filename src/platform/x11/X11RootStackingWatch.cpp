#include "platform/x11/X11RootStackingWatch.h"

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <vector>

namespace Ostrane::Platform::X11 {

X11RootStackingWatch* X11RootStackingWatch::Instance()
{
    static X11RootStackingWatch* instance = []() -> X11RootStackingWatch* {
        quint32 error = 0;
        std::unique_ptr<XcbConnection> connection = XcbConnection::Open(error);
        if (!connection)
            return nullptr;
        // Parented to the application, so it goes before the event loop does.
        auto* watch = new X11RootStackingWatch(std::move(connection));
        watch->setParent(QCoreApplication::instance());
        return watch;
    }();
    return instance;
}

X11RootStackingWatch::X11RootStackingWatch(std::unique_ptr<XcbConnection> connection)
    : m_connection(std::move(connection))
{
    xcb_connection_t* raw = m_connection->Raw();
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(raw, m_connection->Root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(raw);
    m_notifier = new QSocketNotifier(m_connection->FileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11RootStackingWatch::Drain);
}

X11RootStackingWatch::~X11RootStackingWatch() = default;

int X11RootStackingWatch::Subscribe(Listener listener)
{
    const int token = m_nextToken++;
    m_listeners.emplace(token, std::move(listener));
    return token;
}

void X11RootStackingWatch::Unsubscribe(int token)
{
    m_listeners.erase(token);
}

void X11RootStackingWatch::Drain()
{
    xcb_connection_t* raw = m_connection->Raw();
    if (xcb_connection_has_error(raw)) {
        m_notifier->setEnabled(false);
        return;
    }
    std::vector<RootChildEvent> events;
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) {
        RootChildEvent e;
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* n = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
            if (n->event != m_connection->Root())
                continue;
            e.Type = RootChildEvent::Kind::Configure;
            e.Window = n->window;
            e.Below = n->above_sibling;
            e.Rect = QRect(n->x, n->y, n->width + 2 * n->border_width, n->height + 2 * n->border_width);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* n = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (n->event != m_connection->Root())
                continue;
            e.Type = RootChildEvent::Kind::Map;
            e.Window = n->window;
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* n = reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get());
            if (n->event != m_connection->Root())
                continue;
            e.Type = RootChildEvent::Kind::Unmap;
            e.Window = n->window;
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* n = reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get());
            if (n->event != m_connection->Root() || n->parent != m_connection->Root())
                continue;
            e.Type = RootChildEvent::Kind::Reparent;
            e.Window = n->window;
            break;
        }
        default:
            continue;
        }
        events.push_back(e);
    }
    for (const RootChildEvent& e : events) {
        // A listener may unsubscribe (its sticker closed) while others run.
        std::vector<int> tokens;
        for (const auto& [token, listener] : m_listeners)
            tokens.push_back(token);
        for (const int token : tokens) {
            const auto found = m_listeners.find(token);
            if (found != m_listeners.end()) {
                const Listener listener = found->second;
                listener(e);
            }
        }
    }
}

} // namespace Ostrane::Platform::X11
