#include "core/translation/LanguageDetector.h"

namespace Ostrane::Core {

namespace {

bool In(char16_t c, char16_t low, char16_t high)
{
    return c >= low && c <= high;
}

QString OrDefault(const QString& value, const QString& fallback)
{
    return value.trimmed().isEmpty() ? fallback : value;
}

} // namespace

QString LanguageDetector::Detect(const QString& text)
{
    int han = 0, kana = 0, hangul = 0, latin = 0, cyrillic = 0, arabic = 0, thai = 0, vietnamese = 0;
    // Code units, not code points: surrogates count as nothing.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (In(c, 0x4E00, 0x9FFF) || In(c, 0x3400, 0x4DBF) || In(c, 0xF900, 0xFAFF))
            ++han;
        else if (In(c, 0x3040, 0x309F) || In(c, 0x30A0, 0x30FF) || In(c, 0x31F0, 0x31FF))
            ++kana;
        else if (In(c, 0xAC00, 0xD7AF) || In(c, 0x1100, 0x11FF) || In(c, 0x3130, 0x318F))
            ++hangul;
        else if (In(c, u'A', u'Z') || In(c, u'a', u'z'))
            ++latin;
        else if (In(c, 0x0400, 0x04FF))
            ++cyrillic;
        else if (In(c, 0x0600, 0x06FF) || In(c, 0x0750, 0x077F) || In(c, 0x08A0, 0x08FF))
            ++arabic;
        else if (In(c, 0x0E00, 0x0E7F))
            ++thai;
        else if (In(c, 0x1EA0, 0x1EF9))
            ++vietnamese;
    }
    if (hangul > 0 && 2 * hangul >= han)
        return QStringLiteral("ko");
    if (kana > 0)
        return QStringLiteral("ja");
    if (han > 0 && 2 * han >= latin)
        return QStringLiteral("zh");
    if (cyrillic > 0 && cyrillic >= latin)
        return QStringLiteral("ru");
    if (arabic > 0 && arabic >= latin)
        return QStringLiteral("ar");
    if (thai > 0 && thai >= latin)
        return QStringLiteral("th");
    if (vietnamese >= 2)
        return QStringLiteral("vi");
    if (latin > 0)
        return QStringLiteral("en");
    return QStringLiteral("auto");
}

bool LanguageDetector::IsSameLanguage(const QString& a, const QString& b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    return a.size() > 1 && b.size() > 1 && a.startsWith(u"zh", Qt::CaseInsensitive) &&
           b.startsWith(u"zh", Qt::CaseInsensitive);
}

ResolvedLanguages LanguageDetector::ResolveLanguages(const QString& text, const QString& source, const QString& target,
                                                     const QString& secondaryTarget)
{
    const QString from = OrDefault(source, QStringLiteral("auto"));
    const QString to = OrDefault(target, QStringLiteral("zh"));
    const QString secondary = OrDefault(secondaryTarget, QStringLiteral("en"));
    ResolvedLanguages result;
    result.DetectedLanguage = Detect(text);
    const QString effective = from == u"auto" ? result.DetectedLanguage : from;
    if (!effective.trimmed().isEmpty() && effective != u"auto" && IsSameLanguage(effective, to) &&
        !IsSameLanguage(effective, secondary)) {
        result.From = effective;
        result.To = secondary;
        result.UsedSecondaryTarget = true;
        return result;
    }
    result.From = from;
    result.To = to;
    return result;
}

} // namespace Ostrane::Core
