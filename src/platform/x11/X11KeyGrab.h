#pragma once

#include "platform/x11/X11Keymap.h"

namespace Ostrane::Platform::X11 {

// Passive grabs of a chord on the root window, in every variant of the lock
// modifiers, so the chord fires whatever CapsLock and NumLock are.
class X11KeyGrab
{
public:
    // 0 when every variant is grabbed; else the X error code (10 BadAccess:
    // another client holds the chord) with nothing left grabbed.
    static quint32 Grab(XcbConnection& connection, const X11Chord& chord);
    static void Ungrab(XcbConnection& connection, const X11Chord& chord);
    // Asks the server to send held keys as repeated presses without the
    // release in between, once per connection; false when XKB refuses.
    static bool EnableDetectableAutoRepeat(XcbConnection& connection);
};

} // namespace Ostrane::Platform::X11
