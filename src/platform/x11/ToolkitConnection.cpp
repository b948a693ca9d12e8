#include "platform/x11/ToolkitConnection.h"

#include "platform/x11/XcbReply.h"

#include <QGuiApplication>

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

} // namespace Ostrane::Platform::X11
