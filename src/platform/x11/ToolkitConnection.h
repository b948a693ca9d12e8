#pragma once

#include <QList>
#include <QRegion>

#include <xcb/xproto.h>

namespace Ostrane::Platform::X11 {

// The toolkit's own X connection. Window ids of toolkit windows come from
// requests on that connection, and another connection that uses an id before
// the server has seen those requests gets BadWindow.
class ToolkitConnection
{
public:
    ToolkitConnection() = delete;

    // A round trip on the toolkit's connection, when there is one.
    static void Sync();
    // Ends the pointer grab that a press gave the toolkit (an XInput 2 grab,
    // which the core ungrab the toolkit sends before a window-manager move
    // or resize does not end), so that the window manager can take the
    // pointer over.
    static void ReleasePointerGrab();
    // Adds the atoms to the window's _NET_WM_STATE (netWmState) through the
    // toolkit's connection: the states there are read, the merged list is
    // written without waiting. Meant for a toolkit window not mapped yet:
    // the toolkit reads the states and merges its own in as it maps the
    // window, after these on its connection, so they reach the window manager
    // with the map. False without the connection or the window.
    static bool AddNetWmStates(xcb_window_t window, xcb_atom_t netWmState, const QList<xcb_atom_t>& states);
    // The same without reading the states first: the atoms are appended to
    // whatever the window holds. For a window not mapped yet that holds none
    // of them, so that none is listed twice.
    static bool AppendNetWmStates(xcb_window_t window, xcb_atom_t netWmState, const QList<xcb_atom_t>& states);
    // The window's bounding region (X Shape), the empty region for all of
    // it, written without waiting: it reaches the server before whatever
    // the toolkit sends after it, such as the window's map. False without the
    // connection, the window or the Shape extension.
    static bool SendBoundingRegion(xcb_window_t window, const QRegion& region);
};

} // namespace Ostrane::Platform::X11
