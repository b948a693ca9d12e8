#include "core/ai/AiApiConfig.h"

#include <QUuid>

namespace Ostrane::Core {

QString AiApiConfig::DefaultBaseUrl()
{
    return QStringLiteral("https://api.openai.com/v1");
}

AiApiConfig::AiApiConfig()
    : Id(QUuid::createUuid().toString(QUuid::Id128))
    , Name(QStringLiteral("默认 API"))
    , Protocol(QStringLiteral("OpenAI"))
    , BaseUrl(DefaultBaseUrl())
    , ApiKey(QLatin1String(""))
    , DefaultModel(QLatin1String(""))
{}

AiApiConfig AiApiConfig::Clone() const
{
    AiApiConfig copy = *this;
    if (copy.Protocol.isNull())
        copy.Protocol = QStringLiteral("OpenAI");
    if (copy.TimeoutSeconds <= 0)
        copy.TimeoutSeconds = 60;
    return copy;
}

QString AiApiConfig::GetEffectiveApiKey() const
{
    if (ApiKey.size() >= 3 && ApiKey.startsWith(QLatin1String("dp:")))
        return QLatin1String("");
    return ApiKey.isNull() ? QLatin1String("") : ApiKey;
}

bool AiApiConfig::UsesMessagesProtocol() const
{
    return Protocol.compare(QLatin1String("Anthropic"), Qt::CaseInsensitive) == 0 ||
           Protocol.compare(QLatin1String("Claude"), Qt::CaseInsensitive) == 0;
}

} // namespace Ostrane::Core
