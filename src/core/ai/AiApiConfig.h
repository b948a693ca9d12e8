#pragma once

#include "core/ai/AiProtocolType.h"

#include <QString>
#include <QStringList>

namespace Ostrane::Core {

// One AI provider profile as the settings file keeps it.
class AiApiConfig
{
public:
    // The public base address of the OpenAI-style API, the default of new profiles.
    static QString DefaultBaseUrl();

    // A fresh profile: new 32-digit id and the defaults of a new entry.
    AiApiConfig();
    // A fresh profile named "OpenAI".
    static AiApiConfig CreateDefaultOpenAi();

    QString Id;
    QString Name;
    bool IsEnabled = true;
    QString Protocol;
    QString BaseUrl;
    QString ApiKey;
    QString DefaultModel;
    QStringList CustomModels;
    QStringList CachedModels;
    // Not stored in the settings file.
    int TimeoutSeconds = 60;

    // Field by field; an absent protocol becomes "OpenAI", a time-out of 0 or
    // less becomes 60.
    AiApiConfig Clone() const;

    // The key, or the empty text while it still holds a value that could not
    // be opened ("dp:..."): such a value is never sent anywhere.
    QString GetEffectiveApiKey() const;

    // "Anthropic" or "Claude" in any case select the messages protocol.
    bool UsesMessagesProtocol() const;
    AiProtocolType ProtocolType() const;
};

} // namespace Ostrane::Core
