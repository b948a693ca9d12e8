#include "core/ai/AiProtocolType.h"

namespace Ostrane::Core {

QString ToString(AiProtocolType protocol)
{
    switch (protocol) {
    case AiProtocolType::OpenAI:
        return QStringLiteral("OpenAI");
    case AiProtocolType::Anthropic:
        return QStringLiteral("Anthropic");
    }
    return QString::number(static_cast<int>(protocol));
}

AiProtocolType ParseAiProtocol(QStringView text)
{
    const bool messages = text.compare(QLatin1String("Anthropic"), Qt::CaseInsensitive) == 0 ||
                          text.compare(QLatin1String("Claude"), Qt::CaseInsensitive) == 0;
    return messages ? AiProtocolType::Anthropic : AiProtocolType::OpenAI;
}

} // namespace Ostrane::Core
