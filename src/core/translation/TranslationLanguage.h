#pragma once

#include "core/translation/TranslationConfig.h"

#include <QList>
#include <QString>

#include <utility>

namespace Ostrane::Core {

// The languages translation offers, with their display names and their
// codes at Baidu and Youdao. Codes are matched exactly unless said otherwise.
class TranslationLanguage
{
public:
    TranslationLanguage() = delete;

    // (display name, internal code), in the order the language choices show them.
    static const QList<std::pair<QString, QString>>& TargetLanguages();
    // The target languages preceded by ("自动检测", "auto").
    static const QList<std::pair<QString, QString>>& SourceLanguages();

    // "auto" for "auto", null and any code the table does not know.
    static QString GetBaiduCode(const QString& code);
    static QString GetYoudaoCode(const QString& code);
    // Unknown codes come back unchanged.
    static QString GetInternalFromBaiduCode(const QString& code);
    static QString GetInternalFromYoudaoCode(const QString& code);
    // The internal code of a language code a provider reported.
    static QString ToInternalCode(const QString& code, TranslationProvider provider);

    static QString GetDisplayName(const QString& code);
    // The display name of a code from any of the three code sets.
    static QString GetDetectedLanguageDisplayName(const QString& code);
};

} // namespace Ostrane::Core
