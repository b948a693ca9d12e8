#include "core/actions/ActionKeyboardBinding.h"

namespace Ostrane::Core {

quint32 ActionKeyboardBinding::ModifierOf(quint32 virtualKey)
{
    switch (virtualKey) {
    case 16:
    case 160:
    case 161:
        return Shift;
    case 17:
    case 162:
    case 163:
        return Ctrl;
    case 18:
    case 164:
    case 165:
        return Alt;
    case 91:
    case 92:
        return Win;
    case 20:
        return CapsLock;
    case 9:
        return Tab;
    case 32:
        return Space;
    default:
        return 0;
    }
}

bool ActionKeyboardBinding::IsValid(quint32 modifiers, quint32 key)
{
    if (key < 8 || key > 254 || (modifiers & ~(ClassicModifiers | LeadKeys)) != 0)
        return false;
    return (modifiers & LeadKeys) == 0 || ModifierOf(key) == 0;
}

bool ActionKeyboardBinding::PrefixConflict(quint32 plainModifiers, quint32 plainKey, quint32 chordModifiers)
{
    const quint32 lead = ModifierOf(plainKey) & LeadKeys;
    return (plainModifiers & LeadKeys) == 0 && (chordModifiers & LeadKeys) != 0 && lead != 0 &&
           (chordModifiers & lead) != 0 && (plainModifiers & ~(chordModifiers & ClassicModifiers)) == 0;
}

void ActionKeyboardBinding::AddModifierNames(QStringList& list, quint32 modifiers)
{
    const std::pair<quint32, const char16_t*> names[] = {{Ctrl, u"Ctrl"},  {Alt, u"Alt"},           {Shift, u"Shift"},
                                                         {Win, u"Win"},    {CapsLock, u"CapsLock"}, {Tab, u"Tab"},
                                                         {Space, u"Space"}};
    for (const auto& [bit, name] : names) {
        if ((modifiers & bit) != 0)
            list.append(QString::fromUtf16(name));
    }
}

} // namespace Ostrane::Core
