#pragma once

#include <QList>

#include <xcb/xcb.h>

typedef struct _XCBKeySymbols xcb_key_symbols_t;

namespace Ostrane::Platform::X11 {

class XcbConnection;

// The keyboard map of one connection, read once: keycodes of a key, keysyms
// of a keycode, and which core modifier bit each modifier key sets.
class X11Keymap
{
public:
    explicit X11Keymap(XcbConnection& connection);
    ~X11Keymap();
    // The map of this thread's connection, read once per connection.
    static const X11Keymap& OfThread(XcbConnection& connection);
    X11Keymap(const X11Keymap&) = delete;
    X11Keymap& operator=(const X11Keymap&) = delete;

    // Every keycode whose keysyms include keysym.
    QList<xcb_keycode_t> KeycodesOf(quint32 keysym) const;
    // The keysym of the keycode's first column; 0 for an unmapped keycode.
    quint32 KeysymOf(xcb_keycode_t keycode) const;
    // The core modifier bit that a key of keysym sets (Num_Lock usually sets
    // Mod2, Super_L Mod4); fallback when no modifier holds such a key.
    uint16_t ModifierMaskOf(quint32 keysym, uint16_t fallback) const;

private:
    XcbConnection& m_connection;
    xcb_key_symbols_t* m_symbols;
};

// One chord as the X server sees it: the keycodes of its key and the core
// modifier mask of its modifier bits.
struct X11Chord
{
    QList<xcb_keycode_t> Keycodes;
    uint16_t Modifiers = 0;
    // The modifier bits that take part in matching (Shift, Control, Alt, Super).
    uint16_t Relevant = 0;
    // The lock bits a press may carry on top (CapsLock, NumLock).
    uint16_t LockBits = 0;

    // Empty keycodes when the key is not on the keyboard or has no keysym.
    static X11Chord Resolve(const X11Keymap& keymap, quint32 modifiers, quint32 virtualKey);
    bool Matches(xcb_keycode_t keycode, uint16_t state) const;
};

} // namespace Ostrane::Platform::X11
