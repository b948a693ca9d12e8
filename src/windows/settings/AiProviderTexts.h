#pragma once

#include <QString>
#include <QStringList>

namespace Ostrane::Windows {

// The lines of an AI provider card that need no window.
class AiProviderTexts
{
public:
    AiProviderTexts() = delete;

    // Never shows most of a key: up to 8 characters only bullets, up to 19
    // the bullets and the last 4, from 20 on the first and last 4 around them.
    static QString MaskApiKey(const QString& key);
    // Host, path and query of an absolute address ("/" left out); other text
    // as it is, cut to 25 characters and "..." beyond 28.
    static QString FormatBaseUrl(const QString& baseUrl);
    static QString ModelText(const QString& defaultModel, const QStringList& customModels);
};

} // namespace Ostrane::Windows
