#pragma once

#include <QtGlobal>

namespace Ostrane::Platform {

// A key chord as stored files keep it: modifier bits and a virtual-key code.
// The classic bits are those of registered hotkeys; the lead-key bits stand
// for a held CapsLock, Tab or Space, which only the lead-key recogniser
// handles.
class KeyChord
{
public:
    KeyChord() = delete;

    static constexpr quint32 Alt = 0x1;
    static constexpr quint32 Ctrl = 0x2;
    static constexpr quint32 Shift = 0x4;
    static constexpr quint32 Win = 0x8;
    static constexpr quint32 ClassicMask = 0xF;
    static constexpr quint32 CapsLock = 0x10000;
    static constexpr quint32 Tab = 0x20000;
    static constexpr quint32 Space = 0x40000;
    static constexpr quint32 LeadKeyMask = 0x70000;

    // The bit the key itself stands for: the Shift, Ctrl, Alt and Windows
    // keys (generic and sided) their classic bit, CapsLock, Tab and Space
    // their lead-key bit, every other key 0.
    static quint32 ModifierOf(quint32 virtualKey);

    // A key code from 8 to 254, no modifier bit outside 0x7000F, and with a
    // lead-key bit a key that is neither a modifier nor a lead key.
    static bool IsValid(quint32 modifiers, quint32 virtualKey);
};

} // namespace Ostrane::Platform
