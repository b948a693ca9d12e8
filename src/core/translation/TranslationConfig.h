#pragma once

#include <QString>

namespace Ostrane::Core {

// The translation services, by their stored numbers.
enum class TranslationProvider
{
    None = 0,
    Baidu = 1,
    Youdao = 2,
    // The free LLM service that needs no key.
    BilibiliIndex = 3,
};

// The member name, as log lines print it.
QString ToString(TranslationProvider provider);

// The configuration of one translation.
class TranslationConfig
{
public:
    TranslationProvider Provider = TranslationProvider::None;
    QString AppId;
    QString SecretKey;
    QString SourceLanguage = QStringLiteral("auto");
    QString TargetLanguage = QStringLiteral("zh");
    // Used instead of the target when the text is already in the target's language.
    QString SecondaryTargetLanguage = QStringLiteral("en");
    bool ImageToImage = false;
    int TimeoutMs = 30000;

    // The free service needs nothing; Baidu and Youdao need both credentials.
    bool IsValid() const;
};

} // namespace Ostrane::Core
