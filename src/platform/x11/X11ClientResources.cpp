#include "platform/x11/X11ClientResources.h"

#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

#include <xcb/res.h>
#include <xcb/xcb.h>

namespace Ostrane::Platform::X11 {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

} // namespace

X11ClientResources::Counts X11ClientResources::OfThisClient()
{
    Counts counts;
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return counts;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
    if (!extension || !extension->present)
        return counts;
    // Any id of this client's range names the client; the server asks no more.
    const uint32_t ownId = xcb_generate_id(connection);
    const XcbReply<xcb_res_query_client_resources_reply_t> reply(
        xcb_res_query_client_resources_reply(connection, xcb_res_query_client_resources(connection, ownId), nullptr));
    if (!reply)
        return counts;
    const xcb_atom_t pixmap = Atom(connection, "PIXMAP");
    const xcb_atom_t window = Atom(connection, "WINDOW");
    for (auto it = xcb_res_query_client_resources_types_iterator(reply.get()); it.rem > 0; xcb_res_type_next(&it)) {
        if (it.data->resource_type == pixmap)
            counts.Pixmaps = static_cast<int>(it.data->count);
        else if (it.data->resource_type == window)
            counts.Windows = static_cast<int>(it.data->count);
    }
    return counts;
}

} // namespace Ostrane::Platform::X11
