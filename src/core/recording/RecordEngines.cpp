#include "core/recording/RecordEngines.h"

#include "core/recording/RecordEnumText.h"

namespace Ostrane::Core {
namespace {

const QStringList& EngineNames()
{
    static const QStringList names{QStringLiteral("Auto"), QStringLiteral("Windows"), QStringLiteral("Ffmpeg")};
    return names;
}

} // namespace

RecordEngine RecordEngines::Normalize(const QString& text)
{
    const auto value = RecordEnumText::Parse(text, EngineNames());
    if (!value || *value < 0 || *value >= EngineNames().size())
        return RecordEngine::Auto;
    return static_cast<RecordEngine>(*value);
}

QString RecordEngines::ToSetting(RecordEngine engine)
{
    return RecordEnumText::Name(static_cast<int>(engine), EngineNames());
}

} // namespace Ostrane::Core
