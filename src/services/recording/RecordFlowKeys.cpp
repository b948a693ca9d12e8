#include "services/recording/RecordFlow.h"

#include "platform/native/NativeMethods.h"

#include <QStringList>

namespace Ostrane::Services {

namespace {

bool IsDown(int virtualKey)
{
    return (Platform::NativeMethods::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

bool IsModifier(quint32 key)
{
    return key == 16 || key == 17 || key == 18 || key == 91 || key == 92 || (key >= 160 && key <= 165);
}

} // namespace

QString RecordFlow::GetKeyName(quint32 key)
{
    if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A))
        return QString(QChar(char16_t(key)));
    if (key >= 0x70 && key <= 0x87)
        return QStringLiteral("F") + QString::number(key - 111);
    if (key >= 0x60 && key <= 0x69)
        return QStringLiteral("Num") + QString::number(key - 96);
    switch (key) {
    case 8:
        return QStringLiteral("Back");
    case 9:
        return QStringLiteral("Tab");
    case 13:
    case 108:
        return QStringLiteral("Enter");
    case 19:
        return QStringLiteral("Pause");
    case 20:
        return QStringLiteral("Caps");
    case 27:
        return QStringLiteral("Esc");
    case 32:
        return QStringLiteral("Space");
    case 33:
        return QStringLiteral("PgUp");
    case 34:
        return QStringLiteral("PgDn");
    case 35:
        return QStringLiteral("End");
    case 36:
        return QStringLiteral("Home");
    case 37:
        return QStringLiteral("←");
    case 38:
        return QStringLiteral("↑");
    case 39:
        return QStringLiteral("→");
    case 40:
        return QStringLiteral("↓");
    case 44:
        return QStringLiteral("PrtSc");
    case 45:
        return QStringLiteral("Ins");
    case 46:
        return QStringLiteral("Del");
    case 106:
        return QStringLiteral("*");
    case 107:
        return QStringLiteral("+");
    case 109:
    case 189:
        return QStringLiteral("-");
    case 110:
    case 190:
        return QStringLiteral(".");
    case 111:
    case 191:
        return QStringLiteral("/");
    case 145:
        return QStringLiteral("ScrLk");
    case 173:
        return QStringLiteral("Mute");
    case 174:
        return QStringLiteral("Vol-");
    case 175:
        return QStringLiteral("Vol+");
    case 176:
        return QStringLiteral("Next");
    case 177:
        return QStringLiteral("Prev");
    case 178:
        return QStringLiteral("Stop");
    case 179:
        return QStringLiteral("Play");
    case 186:
        return QStringLiteral(";");
    case 187:
        return QStringLiteral("=");
    case 188:
        return QStringLiteral(",");
    case 192:
        return QStringLiteral("`");
    case 219:
        return QStringLiteral("[");
    case 220:
        return QStringLiteral("\\");
    case 221:
        return QStringLiteral("]");
    case 222:
        return QStringLiteral("'");
    default:
        return {};
    }
}

QString RecordFlow::BuildKeyDisplayText(quint32 key)
{
    QStringList parts;
    if (key == 17 || key == 162 || key == 163 || IsDown(17))
        parts << QStringLiteral("Ctrl");
    if (key == 16 || key == 160 || key == 161 || IsDown(16))
        parts << QStringLiteral("Shift");
    if (key == 18 || key == 164 || key == 165 || IsDown(18))
        parts << QStringLiteral("Alt");
    if (key == 91 || key == 92 || IsDown(91) || IsDown(92))
        parts << QStringLiteral("Win");
    if (!IsModifier(key)) {
        const QString name = GetKeyName(key);
        if (!name.isEmpty())
            parts << name;
    }
    parts.removeDuplicates();
    return parts.join(QStringLiteral(" + "));
}

} // namespace Ostrane::Services
