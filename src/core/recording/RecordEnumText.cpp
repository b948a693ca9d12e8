#include "core/recording/RecordEnumText.h"

#include "core/settings/SettingsValueFormat.h"

namespace Ostrane::Core {

std::optional<int> RecordEnumText::Parse(const QString& text, const QStringList& names)
{
    if (text.isNull())
        return std::nullopt;
    const QString trimmed = text.trimmed();
    const qsizetype index = names.indexOf(trimmed);
    if (index >= 0)
        return static_cast<int>(index);
    return SettingsValueFormat::ParseInt(trimmed);
}

QString RecordEnumText::Name(int value, const QStringList& names)
{
    if (value >= 0 && value < names.size())
        return names[value];
    return QString::number(value);
}

} // namespace Ostrane::Core
