#pragma once

#include <QString>

#include <utility>

namespace Ostrane::Core {

// The language pair of a translation from the text itself.
class LanguageDetector
{
public:
    LanguageDetector() = delete;

    // "zh" when Han characters make up most letters, "ja" or "ko" by their
    // scripts, else "en".
    static QString Detect(const QString& text);
    // An "auto" source becomes the detected language; a text already in
    // the target's family (every "zh" code counts as one) goes to the
    // secondary target instead.
    static std::pair<QString, QString> ResolveLanguages(const QString& text, const QString& source,
                                                        const QString& target, const QString& secondaryTarget);
};

} // namespace Ostrane::Core
