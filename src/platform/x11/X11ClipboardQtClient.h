#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace Ostrane::Platform::X11 {

// Whether a window belongs to QClipboard's own X connection, this process's
// GUI connection: the ids of one client's resources share its resource-id
// base. False without a GUI application on X11.
inline bool IsWindowOfQtConnection(xcb_window_t window)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || window == XCB_WINDOW_NONE)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace Ostrane::Platform::X11
