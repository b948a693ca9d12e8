#include "WindowTestSupport.h"

#include "platform/x11/XcbReply.h"

#include <QDeadlineTimer>
#include <QTest>

#include <poll.h>

using Ostrane::Platform::X11::XcbReply;

namespace Tamrix::Test {

XClient::XClient()
    : m_connection(xcb_connect(nullptr, nullptr))
{
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

XClient::~XClient()
{
    xcb_disconnect(m_connection);
}

xcb_atom_t XClient::Atom(const QByteArray& name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<quint32> XClient::Property(xcb_window_t window, const QByteArray& name)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    QList<quint32> values;
    if (!reply || reply->format != 32)
        return values;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        values.append(data[i]);
    return values;
}

bool XClient::HasState(xcb_window_t window, const QByteArray& state)
{
    return Property(window, QByteArrayLiteral("_NET_WM_STATE")).contains(Atom(state));
}

bool XClient::IsViewable(xcb_window_t window)
{
    const XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

void XClient::ChangeState(xcb_window_t window, bool add, const QByteArray& state)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(QByteArrayLiteral("_NET_WM_STATE"));
    event.data.data32[0] = add ? 1 : 0;
    event.data.data32[1] = Atom(state);
    event.data.data32[3] = 1;
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    Sync();
}

bool XClient::WaitForProperty(xcb_window_t window, const QByteArray& property,
                              const std::function<bool(int)>& condition, int timeoutMs)
{
    const xcb_atom_t atom = Atom(property);
    int changes = 0;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    Sync();
    QDeadlineTimer deadline(timeoutMs);
    while (!condition(changes)) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return false;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&descriptor, 1, int(remaining));
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->atom == atom)
                ++changes;
        }
    }
    return true;
}

void XClient::Sync()
{
    const XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

std::unique_ptr<QWidget> ShowManagedWindow(XClient& x, const QRect& rect)
{
    constexpr int GenerousMs = 10'000;
    auto widget = std::make_unique<QWidget>();
    widget->setGeometry(rect);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget.get(), GenerousMs))
        return nullptr;
    const auto id = static_cast<quint32>(widget->winId());
    if (!QTest::qWaitFor(
            [&] {
                return x.Property(x.Root(), QByteArrayLiteral("_NET_CLIENT_LIST_STACKING")).contains(id) &&
                       !x.Property(id, QByteArrayLiteral("_NET_FRAME_EXTENTS")).isEmpty();
            },
            GenerousMs))
        return nullptr;
    return widget;
}

} // namespace Tamrix::Test
