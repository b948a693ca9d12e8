#include "platform/input/KeyboardLayout.h"

#include "platform/native/NativeMethods.h"
#include "platform/x11/X11Keymap.h"

namespace Ostrane::Platform {

quint32 KeyboardLayout::BaseKeysymOf(quint32 keycode)
{
    // X keycodes run from 8 to 255.
    if (keycode < 8 || keycode > 255)
        return 0;
    X11::XcbConnection* connection = NativeMethods::ThreadConnection();
    if (!connection)
        return 0;
    return X11::X11Keymap::OfThread(*connection).KeysymOf(xcb_keycode_t(keycode));
}

} // namespace Ostrane::Platform
