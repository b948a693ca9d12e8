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

AiApiConfig AiApiConfig::CreateDefaultOpenAi()
{
    AiApiConfig config;
    config.Name = QStringLiteral("OpenAI");
    return config;
}

AiApiConfig AiApiConfig::Clone() const
{
    AiApiConfig copy = *this;
    for (QString* text : {&copy.Name, &copy.BaseUrl, &copy.ApiKey, &copy.DefaultModel}) {
        if (text->isNull())
            *text = QLatin1String("");
    }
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
    return ParseAiProtocol(Protocol) == AiProtocolType::Anthropic;
}

AiProtocolType AiApiConfig::ProtocolType() const
{
    return ParseAiProtocol(Protocol);
}

} // namespace Ostrane::Core
