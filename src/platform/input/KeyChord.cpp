#include "platform/input/KeyChord.h"

namespace Ostrane::Platform {

quint32 KeyChord::ModifierOf(quint32 virtualKey)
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

bool KeyChord::IsValid(quint32 modifiers, quint32 virtualKey)
{
    if (virtualKey < 8 || virtualKey > 254)
        return false;
    if ((modifiers & ~(LeadKeyMask | ClassicMask)) != 0)
        return false;
    return (modifiers & LeadKeyMask) == 0 || ModifierOf(virtualKey) == 0;
}

} // namespace Ostrane::Platform
