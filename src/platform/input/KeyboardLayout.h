#pragma once

#include <QString>

namespace Ostrane::Platform {

// The keyboard layout of the display the program runs on.
class KeyboardLayout
{
public:
    KeyboardLayout() = delete;

    // The keysym the key of this keycode (a key event's native scan code)
    // gives without modifiers, in the first group; 0 when no display is
    // reachable or the keycode has none.
    static quint32 BaseKeysymOf(quint32 keycode);
    // The name of that key as the layout labels it (the character it types,
    // upper-cased, or the keysym's name); empty when it has none.
    static QString KeyNameOf(quint32 keycode);
};

} // namespace Ostrane::Platform
