#include "core/actions/ActionMouseKey.h"

#include "core/actions/ActionKeyboardBinding.h"
#include "platform/input/KeyChord.h"
#include "platform/input/KeyboardLayout.h"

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
    return ScanCode == other.ScanCode && IsExtended == other.IsExtended;
}

QString ActionMouseKey::ToString() const
{
    if (!IsValid())
        return QStringLiteral("未设置");
    switch (VirtualKey) {
    case 9:
        return QStringLiteral("Tab");
    case 13:
        return IsExtended ? QStringLiteral("小键盘 Enter") : QStringLiteral("Enter");
    case 20:
        return QStringLiteral("CapsLock");
    case 27:
        return QStringLiteral("Esc");
    case 32:
        return QStringLiteral("Space");
    case 91:
        return QStringLiteral("左 Win");
    case 92:
        return QStringLiteral("右 Win");
    case 160:
        return QStringLiteral("左 Shift");
    case 161:
        return QStringLiteral("右 Shift");
    case 162:
        return QStringLiteral("左 Ctrl");
    case 163:
        return QStringLiteral("右 Ctrl");
    case 164:
        return QStringLiteral("左 Alt");
    case 165:
        return QStringLiteral("右 Alt");
    default:
        break;
    }
    if (VirtualKey >= 112 && VirtualKey <= 135)
        return QStringLiteral("F") + QString::number(VirtualKey - 111);
    if (VirtualKey >= 48 && VirtualKey <= 90)
        return QString(QChar(char16_t(VirtualKey)));
    if (ScanCode != 0) {
        // X keycodes are the hardware scan codes shifted by 8.
        const QString name = Platform::KeyboardLayout::KeyNameOf(ScanCode + 8);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("VK ") + QStringLiteral("%1").arg(VirtualKey, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace Ostrane::Core
