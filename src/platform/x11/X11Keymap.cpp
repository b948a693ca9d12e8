#include "platform/x11/X11Keymap.h"

#include "platform/input/KeyChord.h"
#include "platform/input/VirtualKeys.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb_keysyms.h>

#include <X11/keysym.h>

#include <memory>
#include <utility>

namespace Ostrane::Platform::X11 {

X11Keymap::X11Keymap(XcbConnection& connection)
    : m_connection(connection)
    , m_symbols(xcb_key_symbols_alloc(connection.Raw()))
{}

X11Keymap::~X11Keymap()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

const X11Keymap& X11Keymap::OfThread(XcbConnection& connection)
{
    thread_local std::pair<XcbConnection*, std::unique_ptr<X11Keymap>> keymap;
    if (keymap.first != &connection || !keymap.second) {
        keymap.second = std::make_unique<X11Keymap>(connection);
        keymap.first = &connection;
    }
    return *keymap.second;
}

QList<xcb_keycode_t> X11Keymap::KeycodesOf(quint32 keysym) const
{
    QList<xcb_keycode_t> keycodes;
    if (!m_symbols || keysym == 0)
        return keycodes;
    const XcbReply<xcb_keycode_t> found(xcb_key_symbols_get_keycode(m_symbols, keysym));
    if (!found)
        return keycodes;
    for (const xcb_keycode_t* keycode = found.get(); *keycode != XCB_NO_SYMBOL; ++keycode) {
        if (!keycodes.contains(*keycode))
            keycodes.append(*keycode);
    }
    return keycodes;
}

quint32 X11Keymap::KeysymOf(xcb_keycode_t keycode) const
{
    return m_symbols ? xcb_key_symbols_get_keysym(m_symbols, keycode, 0) : 0;
}

uint16_t X11Keymap::ModifierMaskOf(quint32 keysym, uint16_t fallback) const
{
    const QList<xcb_keycode_t> keycodes = KeycodesOf(keysym);
    if (keycodes.isEmpty())
        return fallback;
    xcb_connection_t* raw = m_connection.Raw();
    const XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(raw, xcb_get_modifier_mapping(raw), nullptr));
    if (!reply)
        return fallback;
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int slot = 0; slot < perModifier; ++slot) {
            if (keycodes.contains(map[modifier * perModifier + slot]))
                return static_cast<uint16_t>(1u << modifier);
        }
    }
    return fallback;
}

X11Chord X11Chord::Resolve(const X11Keymap& keymap, quint32 modifiers, quint32 virtualKey)
{
    X11Chord chord;
    chord.Keycodes = keymap.KeycodesOf(VirtualKeys::KeysymOf(virtualKey));
    const uint16_t alt = keymap.ModifierMaskOf(XK_Alt_L, XCB_MOD_MASK_1);
    const uint16_t win = keymap.ModifierMaskOf(XK_Super_L, XCB_MOD_MASK_4);
    chord.Relevant = static_cast<uint16_t>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | alt | win);
    chord.LockBits = static_cast<uint16_t>(XCB_MOD_MASK_LOCK | keymap.ModifierMaskOf(XK_Num_Lock, XCB_MOD_MASK_2));
    if (modifiers & KeyChord::Shift)
        chord.Modifiers |= XCB_MOD_MASK_SHIFT;
    if (modifiers & KeyChord::Ctrl)
        chord.Modifiers |= XCB_MOD_MASK_CONTROL;
    if (modifiers & KeyChord::Alt)
        chord.Modifiers |= alt;
    if (modifiers & KeyChord::Win)
        chord.Modifiers |= win;
    return chord;
}

bool X11Chord::Matches(xcb_keycode_t keycode, uint16_t state) const
{
    return Keycodes.contains(keycode) && (state & Relevant) == Modifiers;
}

} // namespace Ostrane::Platform::X11
