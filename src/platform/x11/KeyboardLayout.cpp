#include "platform/input/KeyboardLayout.h"

#include "platform/native/NativeMethods.h"
#include "platform/x11/X11Keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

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

QString KeyboardLayout::KeyNameOf(quint32 keycode)
{
    const quint32 keysym = BaseKeysymOf(keycode);
    if (keysym == 0)
        return QString();
    std::array<char, 64> buffer{};
    const int written = xkb_keysym_to_utf8(keysym, buffer.data(), buffer.size());
    if (written > 1) {
        const QString text = QString::fromUtf8(buffer.data()).trimmed();
        if (!text.isEmpty() && text.at(0).isPrint())
            return text.toUpper();
    }
    if (xkb_keysym_get_name(keysym, buffer.data(), buffer.size()) > 0)
        return QString::fromUtf8(buffer.data());
    return QString();
}

} // namespace Ostrane::Platform
