#pragma once

#include <QString>

namespace Ostrane::Core {

// The language pair a text is translated in.
struct ResolvedLanguages
{
    QString From;
    QString To;
    // What Detect gave for the text.
    QString DetectedLanguage;
    // True when the text was already in the target's language.
    bool UsedSecondaryTarget = false;
};

// The language of a text by counting its scripts.
class LanguageDetector
{
public:
    LanguageDetector() = delete;

    // "auto", "ko", "ja", "zh", "ru", "ar", "th", "vi" or "en".
    static QString Detect(const QString& text);
    // Equal ignoring case; every "zh" code is one family.
    static bool IsSameLanguage(const QString& a, const QString& b);
    // An "auto" source is detected; a text already in the target's language
    // goes to the secondary target instead.
    static ResolvedLanguages ResolveLanguages(const QString& text, const QString& source, const QString& target,
                                              const QString& secondaryTarget);
};

} // namespace Ostrane::Core
