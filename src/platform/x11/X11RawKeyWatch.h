#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

#include <optional>

namespace Ostrane::Platform::X11 {

class XcbConnection;

// XInput2 raw key events of the root window on the calling thread's
// connection; the selection is counted, since several chords of one window
// share it. Raw events reach every client that selects them, also while
// another client holds a grab, but they cannot be swallowed.
class X11RawKeyWatch
{
public:
    // 0 on success, else the error code.
    static quint32 Start(XcbConnection& connection);
    static void Stop(XcbConnection& connection);

    struct RawKey
    {
        xcb_keycode_t Keycode = 0;
        bool Pressed = false;
    };
    // The key of a raw key event of this connection, or none for any other event.
    static std::optional<RawKey> Parse(XcbConnection& connection, const xcb_generic_event_t& event);
};

} // namespace Ostrane::Platform::X11
