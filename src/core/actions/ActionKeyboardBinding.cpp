#include "core/actions/ActionKeyboardBinding.h"

#include "platform/input/KeyChord.h"

namespace Ostrane::Core {

using Platform::KeyChord;

quint32 ActionKeyboardBinding::ModifierOf(quint32 virtualKey)
{
    return KeyChord::ModifierOf(virtualKey);
}

bool ActionKeyboardBinding::IsValid(quint32 modifiers, quint32 virtualKey)
{
    return KeyChord::IsValid(modifiers, virtualKey);
}

bool ActionKeyboardBinding::PrefixConflict(quint32 plainModifiers, quint32 plainKey, quint32 chordModifiers)
{
    if ((plainModifiers & KeyChord::LeadKeyMask) != 0 || (chordModifiers & KeyChord::LeadKeyMask) == 0)
        return false;
    const quint32 leadBit = ModifierOf(plainKey) & KeyChord::LeadKeyMask;
    if (leadBit == 0 || (chordModifiers & leadBit) == 0)
        return false;
    return (plainModifiers & ~(chordModifiers & KeyChord::ClassicMask)) == 0;
}

void ActionKeyboardBinding::AddModifierNames(QStringList& names, quint32 modifiers)
{
    static constexpr struct
    {
        quint32 Bit;
        const char16_t* Name;
    } Order[] = {
        {KeyChord::Ctrl, u"Ctrl"},   {KeyChord::Alt, u"Alt"},           {KeyChord::Shift, u"Shift"},
        {KeyChord::Win, u"Win"},     {KeyChord::CapsLock, u"CapsLock"}, {KeyChord::Tab, u"Tab"},
        {KeyChord::Space, u"Space"},
    };
    for (const auto& entry : Order) {
        if (modifiers & entry.Bit)
            names.append(QString::fromUtf16(entry.Name));
    }
}

} // namespace Ostrane::Core
