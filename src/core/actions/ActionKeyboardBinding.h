#pragma once

#include <QStringList>
#include <QtGlobal>

namespace Ostrane::Core {

// Modifier bits of stored chords: the classic four and the three lead keys
// that act as extra modifiers.
class ActionKeyboardBinding
{
public:
    ActionKeyboardBinding() = delete;

    static constexpr quint32 Alt = 0x1;
    static constexpr quint32 Ctrl = 0x2;
    static constexpr quint32 Shift = 0x4;
    static constexpr quint32 Win = 0x8;
    static constexpr quint32 ClassicModifiers = 0xF;
    static constexpr quint32 CapsLock = 0x10000;
    static constexpr quint32 Tab = 0x20000;
    static constexpr quint32 Space = 0x40000;
    static constexpr quint32 LeadKeys = 0x70000;

    static quint32 ModifierOf(quint32 virtualKey);
    static bool IsValid(quint32 modifiers, quint32 key);
    // True when the plain hotkey would fire while its key is held as the
    // chord's lead key.
    static bool PrefixConflict(quint32 plainModifiers, quint32 plainKey, quint32 chordModifiers);
    static void AddModifierNames(QStringList& list, quint32 modifiers);
};

} // namespace Ostrane::Core
