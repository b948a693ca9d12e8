#pragma once

#include <xcb/xproto.h>

class QWindow;

namespace Ostrane::Platform::X11 {

// The toolkit reads a window's _NET_WM_STATE back, a round trip each, for
// every change of it it is told of. The changes to a window of ours before
// its first map are our own writes and the toolkit's own states, which hold
// no state the toolkit tracks (maximised, full screen, minimised) unless the
// window was asked for one: the notices of them reach the toolkit as
// deletions, which it reads nothing for. Those from the map on (the window
// manager's) reach it as they are. UI thread only.
class NetWmStateEchoes
{
public:
    NetWmStateEchoes() = delete;

    // Until the window is mapped, reparented or destroyed.
    static void ExpectBeforeMap(xcb_window_t window, xcb_atom_t netWmState);
    // A window of ours about to be mapped for the first time, made if it is
    // not yet; nothing when it was asked for a state the toolkit tracks.
    static void ExpectBeforeFirstMap(QWindow& window);
};

} // namespace Ostrane::Platform::X11
