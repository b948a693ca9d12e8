#include "core/ai/AiPromptPreset.h"

#include <QUuid>

namespace Ostrane::Core {
namespace {

QString OrEmpty(const QString& text)
{
    return text.isNull() ? QLatin1String("") : text;
}

} // namespace

AiPromptPreset::AiPromptPreset()
    : Id(QUuid::createUuid().toString(QUuid::Id128))
    , Name(QStringLiteral("新提示词"))
    , Content(QLatin1String(""))
{}

AiPromptPreset AiPromptPreset::Clone() const
{
    AiPromptPreset copy;
    copy.Id = Id;
    copy.Name = OrEmpty(Name);
    copy.Content = OrEmpty(Content);
    copy.IsDefault = IsDefault;
    return copy;
}

} // namespace Ostrane::Core
