#include "core/reflow/OcrReflowEngine.h"

#include <QRegularExpression>

namespace Ostrane::Core {

namespace {

constexpr auto PatternOptions = QRegularExpression::UseUnicodePropertiesOption;

// A line starting with one of these is glued to the one before.
const QRegularExpression& LeadingClosingPunctuation()
{
    static const QRegularExpression pattern(QStringLiteral(u"^[，。！？；：、）》”』…]"), PatternOptions);
    return pattern;
}

const QRegularExpression& HyphenEnd()
{
    static const QRegularExpression pattern(QStringLiteral(u"[A-Za-z]-$"), PatternOptions);
    return pattern;
}

const QRegularExpression& LowercaseStart()
{
    static const QRegularExpression pattern(QStringLiteral(u"^[a-z]"), PatternOptions);
    return pattern;
}

const QRegularExpression& CjkThenLatin()
{
    static const QRegularExpression pattern(QStringLiteral(u"([\u4e00-\u9fff])([A-Za-z0-9@#$])"), PatternOptions);
    return pattern;
}

const QRegularExpression& LatinThenCjk()
{
    static const QRegularExpression pattern(QStringLiteral(u"([A-Za-z0-9%)])([\u4e00-\u9fff])"), PatternOptions);
    return pattern;
}

// A dot-like bullet with or without a space; a dash-like one only with one.
const QRegularExpression& BulletMarker()
{
    static const QRegularExpression pattern(QStringLiteral(u"^\\s*(?:[•·▪‣◦]\\s*|[-–—*]\\s+)"), PatternOptions);
    return pattern;
}

// "3.14" is no marker: the digits may not go on after the dot.
const QRegularExpression& OrderedMarker()
{
    static const QRegularExpression pattern(
        QStringLiteral(u"^\\s*(\\d{1,3}[.)、。．](?!\\d)|（[一二三四五六七八九十百]+）|\\([一二三四五六七八九十百]+\\)|"
                       u"[一二三四五六七八九十]+[、.．])\\s*"),
        PatternOptions);
    return pattern;
}

QString RemoveLeading(const QString& text, const QRegularExpression& marker)
{
    const QRegularExpressionMatch match = marker.match(text);
    return match.hasMatch() ? text.mid(match.capturedEnd()) : text;
}

bool IsLetter(QChar ch)
{
    switch (ch.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

bool IsLetterOrDigit(QChar ch)
{
    return IsLetter(ch) || ch.category() == QChar::Number_DecimalDigit;
}

bool IsSentencePunctuation(QChar ch)
{
    return ch == u'!' || ch == u',' || ch == u'.' || ch == u';' || ch == u'?';
}

// Appends the next non-empty line by the first joining rule that applies.
void AppendLine(QString& text, const QString& line)
{
    const QChar next = line.front();
    if (LeadingClosingPunctuation().match(line).hasMatch() || text.isEmpty()) {
        text += line;
        return;
    }
    const QChar previous = text.back();
    if (OcrReflowEngine::IsCjk(previous) && OcrReflowEngine::IsCjk(next)) {
        text += line;
    } else if (HyphenEnd().match(text).hasMatch() && LowercaseStart().match(line).hasMatch()) {
        text.chop(1);
        text += line;
    } else if (previous == u' ') {
        text += line;
    } else if ((IsLetterOrDigit(previous) && IsLetterOrDigit(next)) ||
               (IsSentencePunctuation(previous) && IsLetter(next))) {
        text += u' ';
        text += line;
    } else {
        text += line;
    }
}

} // namespace

bool OcrReflowEngine::IsCjk(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           c == 0x2014 || c == 0x2026 || c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D;
}

QString OcrReflowEngine::JoinLines(const QStringList& lines)
{
    QStringList entries;
    for (const QString& line : lines) {
        if (!line.isNull())
            entries.append(line.trimmed());
    }
    if (entries.isEmpty())
        return QString(u""_qs);
    QString text = entries.first();
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (!entries.at(i).isEmpty())
            AppendLine(text, entries.at(i));
    }
    return ApplySpacing(text.isNull() ? QString(u""_qs) : text);
}

QString OcrReflowEngine::ApplySpacing(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString spaced = text;
    spaced.replace(LatinThenCjk(), QStringLiteral("\\1 \\2"));
    spaced.replace(CjkThenLatin(), QStringLiteral("\\1 \\2"));
    return spaced;
}

QString OcrReflowEngine::StripListMarker(const QString& text)
{
    if (text.isEmpty())
        return QString(u""_qs);
    const QString withoutBullet = RemoveLeading(text, BulletMarker());
    if (withoutBullet.size() != text.size())
        return withoutBullet;
    return RemoveLeading(text, OrderedMarker());
}

bool OcrReflowEngine::HasListMarker(const QString& text)
{
    return !text.isEmpty() && (BulletMarker().match(text).hasMatch() || OrderedMarker().match(text).hasMatch());
}

bool OcrReflowEngine::HasOrderedMarker(const QString& text)
{
    return !text.isEmpty() && OrderedMarker().match(text).hasMatch();
}

int OcrReflowEngine::TitleLevelOf(int level, bool isLarge)
{
    if (level >= 1 && level <= 3)
        return level;
    return isLarge ? 1 : 2;
}

} // namespace Ostrane::Core
