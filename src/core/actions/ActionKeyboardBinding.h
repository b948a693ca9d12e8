#pragma once

#include <QStringList>

namespace Ostrane::Core {

// Rules for the keyboard chord of an action: modifier bits (Alt 1, Ctrl 2,
// Shift 4, Win 8, and the lead keys CapsLock 0x10000, Tab 0x20000, Space
// 0x40000) and a virtual-key code.
class ActionKeyboardBinding
{
public:
    ActionKeyboardBinding() = delete;

    static quint32 ModifierOf(quint32 virtualKey);
    static bool IsValid(quint32 modifiers, quint32 virtualKey);
    // Whether a plain hotkey would fire while its key is held as the lead key
    // of the chord.
    static bool PrefixConflict(quint32 plainModifiers, quint32 plainKey, quint32 chordModifiers);
    // Appends "Ctrl", "Alt", "Shift", "Win", "CapsLock", "Tab", "Space" for
    // the bits set, in that order.
    static void AddModifierNames(QStringList& names, quint32 modifiers);
};

} // namespace Ostrane::Core
