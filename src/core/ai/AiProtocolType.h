#pragma once

#include <QString>

namespace Ostrane::Core {

// The wire protocol of an AI provider.
enum class AiProtocolType
{
    // Chat completions with bearer authorisation.
    OpenAI = 0,
    // Messages with a key header and a version header.
    Anthropic = 1,
};

// The member's name.
QString ToString(AiProtocolType protocol);
// A protocol as providers and settings write it: "Anthropic" or "Claude" in
// any letter case select the messages protocol, anything else chat completions.
AiProtocolType ParseAiProtocol(QStringView text);

} // namespace Ostrane::Core
