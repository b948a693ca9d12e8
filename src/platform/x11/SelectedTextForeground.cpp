#include "platform/x11/SelectedTextForeground.h"

#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11ClipboardQtClient.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QList>

#include <unistd.h>

#include <cstring>

namespace Ostrane::Platform::X11 {
namespace {

// The 32-bit values of a property (atoms, windows); empty when it is missing.
QList<quint32> Values32(XcbConnection& connection, xcb_window_t window, const QByteArray& name)
{
    xcb_connection_t* raw = connection.Raw();
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        raw, xcb_get_property(raw, 0, window, connection.Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    QList<quint32> values;
    if (!reply || reply->format != 32)
        return values;
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        quint32 value = 0;
        std::memcpy(&value, static_cast<const char*>(xcb_get_property_value(reply.get())) + i * 4, 4);
        values.append(value);
    }
    return values;
}

xcb_window_t ActiveWindow(XcbConnection& connection)
{
    // A window manager that keeps _NET_ACTIVE_WINDOW has the last word, also
    // when it names none (the focus then rests on a window of its own);
    // without one the input focus tells.
    if (Values32(connection, connection.Root(), "_NET_SUPPORTED").contains(connection.Atom("_NET_ACTIVE_WINDOW"))) {
        const QList<quint32> windows = Values32(connection, connection.Root(), "_NET_ACTIVE_WINDOW");
        return windows.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : windows.first();
    }
    xcb_connection_t* raw = connection.Raw();
    const XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == connection.Root())
        return XCB_WINDOW_NONE;
    return focus->focus;
}

// The window itself or the nearest ancestor below the root that has WM_CLASS.
xcb_window_t ClientWindow(XcbConnection& connection, xcb_window_t window)
{
    xcb_connection_t* raw = connection.Raw();
    for (xcb_window_t current = window; current != XCB_WINDOW_NONE && current != connection.Root();) {
        if (NativeMethods::GetPropertyText(current, "WM_CLASS"))
            return current;
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(raw, xcb_query_tree(raw, current), nullptr));
        if (!tree)
            break;
        current = tree->parent;
    }
    return window;
}

} // namespace

SelectedTextForeground SelectedTextForeground::Current()
{
    SelectedTextForeground foreground;
    XcbConnection* connection = NativeMethods::ThreadConnection();
    if (!connection)
        return foreground;
    const xcb_window_t active = ActiveWindow(*connection);
    if (active == XCB_WINDOW_NONE)
        return foreground;
    const xcb_window_t client = ClientWindow(*connection, active);
    foreground.Window = client;

    if (const auto pid = NativeMethods::GetPropertyCardinals(client, "_NET_WM_PID"); pid && !pid->isEmpty())
        foreground.ProcessId = pid->first();
    foreground.OwnProcess = (foreground.ProcessId != 0 && foreground.ProcessId == quint32(::getpid())) ||
                            IsWindowOfQtConnection(client) || IsWindowOfQtConnection(active);

    foreground.ClassName = WindowHelper::GetWindowClassName(client);

    const QList<quint32> types = Values32(*connection, client, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = connection->Atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t dock = connection->Atom("_NET_WM_WINDOW_TYPE_DOCK");
    foreground.DesktopOrDock = types.contains(desktop) || types.contains(dock);
    return foreground;
}

} // namespace Ostrane::Platform::X11
