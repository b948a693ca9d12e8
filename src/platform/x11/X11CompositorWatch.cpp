#include "platform/x11/X11CompositorWatch.h"

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xfixes.h>

namespace Ostrane::Platform::X11 {

X11CompositorWatch* X11CompositorWatch::Instance()
{
    static const std::unique_ptr<X11CompositorWatch> instance = Open();
    return instance.get();
}

std::unique_ptr<X11CompositorWatch> X11CompositorWatch::Open()
{
    quint32 error = 0;
    std::unique_ptr<XcbConnection> connection = XcbConnection::Open(error);
    if (!connection || !connection->HasExtension(XcbExtension::XFixes))
        return nullptr;
    xcb_connection_t* raw = connection->Raw();
    // The server speaks XFixes to a client only after it asked for a version.
    const XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(raw, xcb_xfixes_query_version(raw, 5, 0), nullptr));
    const xcb_atom_t selection = connection->Atom("_NET_WM_CM_S" + QByteArray::number(connection->ScreenNumber()));
    if (!version || selection == XCB_NONE)
        return nullptr;
    // Selected before the owner is read: a change after the reply comes as
    // an event, and the events before it end at the state the reply gives.
    xcb_xfixes_select_selection_input(raw, connection->Root(), selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(raw, xcb_get_selection_owner(raw, selection), nullptr));
    if (!owner)
        return nullptr;
    const int firstEvent = xcb_get_extension_data(raw, &xcb_xfixes_id)->first_event;
    std::unique_ptr<X11CompositorWatch> watch(new X11CompositorWatch(std::move(connection), firstEvent));
    watch->m_owned = owner->owner != XCB_NONE;
    return watch;
}

X11CompositorWatch::X11CompositorWatch(std::unique_ptr<XcbConnection> connection, int firstEvent)
    : m_connection(std::move(connection))
    , m_firstEvent(firstEvent)
{}

X11CompositorWatch::~X11CompositorWatch() = default;

bool X11CompositorWatch::HasCompositor()
{
    const std::lock_guard guard(m_lock);
    Drain();
    return m_owned && m_connection->ConnectionError() == 0;
}

void X11CompositorWatch::Drain()
{
    // Reads what the socket holds without waiting.
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection->Raw())}) {
        if ((event->response_type & 0x7f) != m_firstEvent + XCB_XFIXES_SELECTION_NOTIFY)
            continue;
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event.get());
        m_owned = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    }
}

} // namespace Ostrane::Platform::X11
