#include "core/recording/RecordQuality.h"

#include "core/recording/RecordEnumText.h"

#include <QStringList>

namespace Ostrane::Core {
namespace {

const QStringList& Names()
{
    static const QStringList names{QStringLiteral("Saver"), QStringLiteral("Standard"), QStringLiteral("HighFps"),
                                   QStringLiteral("Native")};
    return names;
}

} // namespace

QString RecordQualities::Name(RecordQuality quality)
{
    return RecordEnumText::Name(static_cast<int>(quality), Names());
}

std::optional<RecordQuality> RecordQualities::Parse(const QString& text)
{
    const std::optional<int> value = RecordEnumText::Parse(text, Names());
    if (!value || *value < 0 || *value >= Names().size())
        return std::nullopt;
    return static_cast<RecordQuality>(*value);
}

} // namespace Ostrane::Core
