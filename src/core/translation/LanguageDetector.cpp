#include "core/translation/LanguageDetector.h"

#include <QList>

namespace Ostrane::Core {

namespace {

QString Family(const QString& code)
{
    const QString lower = code.toLower();
    return lower.startsWith(u"zh") ? QStringLiteral("zh") : lower;
}

} // namespace

QString LanguageDetector::Detect(const QString& text)
{
    int han = 0, kana = 0, hangul = 0, latin = 0;
    for (const uint c : text.toUcs4()) {
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF))
            ++han;
        else if (c >= 0x3040 && c <= 0x30FF)
            ++kana;
        else if (c >= 0xAC00 && c <= 0xD7AF)
            ++hangul;
        else if (QChar::isLetter(c))
            ++latin;
    }
    if (kana > 0 && kana * 5 >= han)
        return QStringLiteral("ja");
    if (hangul > han && hangul >= latin)
        return QStringLiteral("ko");
    return han > 0 && han >= latin ? QStringLiteral("zh") : QStringLiteral("en");
}

std::pair<QString, QString> LanguageDetector::ResolveLanguages(const QString& text, const QString& source,
                                                               const QString& target, const QString& secondaryTarget)
{
    const QString from = source.compare(u"auto", Qt::CaseInsensitive) == 0 ? Detect(text) : source;
    const QString to = Family(from) == Family(target) ? secondaryTarget : target;
    return {from, to};
}

} // namespace Ostrane::Core
