#include "platform/x11/ToolkitConnection.h"

#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace Ostrane::Platform::X11 {

namespace {

xcb_connection_t* Connection()
{
    // A console application has no toolkit connection (qGuiApp would cast it blindly).
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    const auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The states not yet in `known` added to it, none twice and none unknown.
void MergeStates(QList<xcb_atom_t>& known, const QList<xcb_atom_t>& states)
{
    for (const xcb_atom_t state : states) {
        if (state != XCB_ATOM_NONE && !known.contains(state))
            known.append(state);
    }
}

void WriteStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmState, uint8_t mode,
                 const QList<xcb_atom_t>& states)
{
    xcb_change_property(connection, mode, window, netWmState, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()),
                        states.constData());
    xcb_flush(connection);
}

} // namespace

void ToolkitConnection::Sync()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    const XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void ToolkitConnection::ReleasePointerGrab()
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr)
        return;
    const XcbReply<xcb_input_xi_get_client_pointer_reply_t> pointer(xcb_input_xi_get_client_pointer_reply(
        connection, xcb_input_xi_get_client_pointer(connection, XCB_NONE), nullptr));
    if (!pointer)
        return;
    xcb_input_xi_ungrab_device(connection, XCB_CURRENT_TIME, pointer->deviceid);
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

bool ToolkitConnection::AddNetWmStates(xcb_window_t window, xcb_atom_t netWmState, const QList<xcb_atom_t>& states)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window == XCB_WINDOW_NONE || netWmState == XCB_ATOM_NONE)
        return false;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!reply)
        return false;
    QList<xcb_atom_t> merged;
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        merged = QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    MergeStates(merged, states);
    WriteStates(connection, window, netWmState, XCB_PROP_MODE_REPLACE, merged);
    return true;
}

bool ToolkitConnection::AppendNetWmStates(xcb_window_t window, xcb_atom_t netWmState, const QList<xcb_atom_t>& states)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window == XCB_WINDOW_NONE || netWmState == XCB_ATOM_NONE)
        return false;
    QList<xcb_atom_t> added;
    MergeStates(added, states);
    // Appending to a missing property makes it; one of another type would
    // refuse the request, which nothing waits for.
    WriteStates(connection, window, netWmState, XCB_PROP_MODE_APPEND, added);
    return true;
}

bool ToolkitConnection::SendBoundingRegion(xcb_window_t window, const QRegion& region)
{
    xcb_connection_t* connection = Connection();
    if (connection == nullptr || window == XCB_WINDOW_NONE)
        return false;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (shape == nullptr || !shape->present)
        return false;
    if (region.isEmpty()) {
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    } else {
        const QList<xcb_rectangle_t> rectangles = X11WindowOps::ShapeRectangles(region);
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0,
                             0, static_cast<uint32_t>(rectangles.size()), rectangles.constData());
    }
    xcb_flush(connection);
    return true;
}

} // namespace Ostrane::Platform::X11
