#include "core/actions/ActionMouseKey.h"

#include "core/actions/ActionKeyboardBinding.h"
#include "platform/input/KeyChord.h"

namespace Ostrane::Core {

namespace {

bool IsGenericModifier(const ActionMouseKey& key)
{
    return key.VirtualKey >= 16 && key.VirtualKey <= 18 && key.ScanCode == 0;
}

} // namespace

bool ActionMouseKey::IsValid() const
{
    return (VirtualKey == 3 || (VirtualKey >= 8 && VirtualKey <= 254)) && ScanCode < 256;
}

quint32 ActionMouseKey::ModifierMask() const
{
    return ActionKeyboardBinding::ModifierOf(VirtualKey) & Platform::KeyChord::ClassicMask;
}

bool ActionMouseKey::Matches(const ActionMouseKey& other) const
{
    bool sameKey = VirtualKey == other.VirtualKey;
    if (!sameKey && (IsGenericModifier(*this) || IsGenericModifier(other)))
        sameKey = ModifierMask() != 0 && ModifierMask() == other.ModifierMask();
    if (!sameKey)
        return false;
    if (ScanCode == 0 || other.ScanCode == 0)
        return true;
    return ScanCode == other.ScanCode && Extended == other.Extended;
}

} // namespace Ostrane::Core
