#pragma once

#include "core/ai/AiProtocolType.h"

#include <QString>

namespace Ostrane::Core {

// One question to the AI chat client; the client only reads it.
struct AiVisionRequest
{
    // As configured; the client normalises it.
    QString BaseUrl = QStringLiteral("");
    QString ApiKey = QStringLiteral("");
    // Blank: the protocol's default model.
    QString Model = QStringLiteral("");
    // The whole prompt, conversation context included.
    QString Prompt = QStringLiteral("");
    // Standard Base64 without line breaks; empty for a text-only question.
    QString ImageBase64 = QStringLiteral("");
    QString MimeType = QStringLiteral("image/png");
    AiProtocolType Protocol = AiProtocolType::OpenAI;
    // The limit of the whole request; the client clamps it to 1..3600.
    int TimeoutSeconds = 60;
};

} // namespace Ostrane::Core
