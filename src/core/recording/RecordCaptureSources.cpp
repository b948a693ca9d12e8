#include "core/recording/RecordCaptureSources.h"

#include "core/recording/RecordEnumText.h"

namespace Ostrane::Core {
namespace {

const QStringList& Names()
{
    static const QStringList names{QStringLiteral("Auto"), QStringLiteral("GdiOnly")};
    return names;
}

} // namespace

RecordCaptureSource RecordCaptureSources::Normalize(const QString& text)
{
    return static_cast<RecordCaptureSource>(RecordEnumText::Parse(text, Names()).value_or(0));
}

QString RecordCaptureSources::ToSetting(RecordCaptureSource source)
{
    return RecordEnumText::Name(static_cast<int>(source), Names());
}

} // namespace Ostrane::Core
