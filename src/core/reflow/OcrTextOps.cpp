#include "core/reflow/OcrTextOps.h"

#include <QList>
#include <QRegularExpression>

namespace Ostrane::Core {

namespace {

// \d must be any decimal digit, not only ASCII.
QRegularExpression Pattern(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

TextOpResult ReplaceMatches(const QString& text, const QRegularExpression& pattern, const QString& replacement)
{
    if (text.isEmpty())
        return {text, 0};
    QString result;
    result.reserve(text.size());
    int count = 0;
    qsizetype copiedUpTo = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result.append(QStringView(text).mid(copiedUpTo, match.capturedStart() - copiedUpTo));
        result.append(replacement);
        copiedUpTo = match.capturedEnd();
        ++count;
    }
    if (count == 0)
        return {text, 0};
    result.append(QStringView(text).mid(copiedUpTo));
    return {result, count};
}

// The positions of the separator between two digits, found left to right
// without overlap. Marked instead of swapped for a placeholder, so that no
// character of the input is mistaken for one.
QList<bool> ProtectedSeparators(const QString& text, const QRegularExpression& digitsAround)
{
    QList<bool> marks(text.size(), false);
    for (auto it = digitsAround.globalMatch(text); it.hasNext();)
        marks[it.next().capturedEnd(1)] = true;
    return marks;
}

// Alternates opening and closing marks by order of appearance.
TextOpResult AlternateQuotes(const QString& text, QChar doubleOpen, QChar doubleClose, QChar singleOpen,
                             QChar singleClose)
{
    if (text.isEmpty())
        return {text, 0};
    QString result = text;
    int doubles = 0;
    int singles = 0;
    for (QChar& ch : result) {
        switch (ch.unicode()) {
        case u'"':
        case u'\u201C':
        case u'\u201D':
            ch = doubles++ % 2 == 0 ? doubleOpen : doubleClose;
            break;
        case u'\u2018':
        case u'\u2019':
            ch = singles++ % 2 == 0 ? singleOpen : singleClose;
            break;
        default:
            break;
        }
    }
    return {result, doubles + singles};
}

} // namespace

TextOpResult OcrTextOps::Replace(const QString& text, const QString& pattern, const QString& replacement)
{
    return ReplaceMatches(text, Pattern(pattern), replacement);
}

TextOpResult OcrTextOps::ClearSpaces(const QString& text)
{
    static const QRegularExpression spaces = Pattern(QStringLiteral("[\\x{0020}\\x{00A0}\\x{202F}\\x{3000}]"));
    return ReplaceMatches(text, spaces, QString());
}

TextOpResult OcrTextOps::ClearWhitespace(const QString& text)
{
    if (text.isEmpty())
        return {text, 0};
    static const QRegularExpression blanks = Pattern(QStringLiteral("[ \\t\\x{00A0}\\x{202F}\\x{3000}]"));
    static const QRegularExpression breakRuns = Pattern(QStringLiteral("(?:\\r\\n|\\r|\\n)+"));
    const TextOpResult withoutBlanks = ReplaceMatches(text, blanks, QString());
    const QString& stepOne = withoutBlanks.Text();
    QString result;
    result.reserve(stepOne.size());
    int merged = 0;
    qsizetype copiedUpTo = 0;
    for (auto it = breakRuns.globalMatch(stepOne); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result.append(QStringView(stepOne).mid(copiedUpTo, match.capturedStart() - copiedUpTo));
        result.append(u'\n');
        copiedUpTo = match.capturedEnd();
        // A lone LF or CR is already what the run becomes.
        if (match.capturedLength() > 1)
            ++merged;
    }
    result.append(QStringView(stepOne).mid(copiedUpTo));
    return {result, withoutBlanks.Count() + merged};
}

TextOpResult OcrTextOps::ClearZeroWidth(const QString& text)
{
    static const QRegularExpression invisible =
        Pattern(QStringLiteral("[\\x{200B}-\\x{200D}\\x{2060}\\x{FEFF}\\x{180E}]"));
    return ReplaceMatches(text, invisible, QString());
}

TextOpResult OcrTextOps::ClearParenthesizedContent(const QString& text)
{
    static const QRegularExpression innermostPairs =
        Pattern(QStringLiteral("（[^（）]*）|\\([^()（）]*\\)|「[^「」]*」|『[^『』]*』"));
    return ReplaceMatches(text, innermostPairs, QString());
}

TextOpResult OcrTextOps::RestoreDigits(const QString& text)
{
    if (text.isEmpty())
        return {text, 0};
    const auto numberOf = [](char16_t ch) -> int {
        if (ch >= 0x2460 && ch <= 0x2473)
            return ch - 0x2460 + 1;
        if (ch >= 0x2474 && ch <= 0x2487)
            return ch - 0x2474 + 1;
        if (ch == 0x24EA)
            return 0;
        if (ch >= 0x3251 && ch <= 0x325F)
            return ch - 0x3251 + 21;
        if (ch >= 0x32B1 && ch <= 0x32BF)
            return ch - 0x32B1 + 36;
        return -1;
    };
    QString result;
    result.reserve(text.size());
    int count = 0;
    for (const QChar ch : text) {
        const int number = numberOf(ch.unicode());
        if (number < 0) {
            result.append(ch);
            continue;
        }
        result.append(QString::number(number));
        ++count;
    }
    return {count == 0 ? text : result, count};
}

TextOpResult OcrTextOps::ToStraightQuotes(const QString& text)
{
    if (text.isEmpty())
        return {text, 0};
    QString result = text;
    int count = 0;
    for (QChar& ch : result) {
        switch (ch.unicode()) {
        case u'"':
        case u'\u201C':
        case u'\u201D':
            ch = u'"';
            ++count;
            break;
        case u'\u2018':
        case u'\u2019':
            ch = u'\'';
            ++count;
            break;
        default:
            break;
        }
    }
    return {result, count};
}

TextOpResult OcrTextOps::ToCurlyQuotes(const QString& text)
{
    return AlternateQuotes(text, u'\u201C', u'\u201D', u'\u2018', u'\u2019');
}

TextOpResult OcrTextOps::ToCornerQuotes(const QString& text)
{
    return AlternateQuotes(text, u'\u300C', u'\u300D', u'\u300E', u'\u300F');
}

bool OcrTextOps::IsCjkChar(QChar ch)
{
    const char16_t code = ch.unicode();
    return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3000 && code <= 0x303F) ||
           (code >= 0xFF00 && code <= 0xFFEF);
}

TextOpResult OcrTextOps::ToEnglishParentheses(const QString& text)
{
    if (text.isEmpty())
        return {text, 0};
    QString result = text;
    int count = 0;
    for (QChar& ch : result) {
        if (ch == u'（') {
            ch = u'(';
            ++count;
        } else if (ch == u'）') {
            ch = u')';
            ++count;
        }
    }
    return {result, count};
}

TextOpResult OcrTextOps::ToChineseParentheses(const QString& text)
{
    if (text.isEmpty())
        return {text, 0};
    QString result;
    result.reserve(text.size());
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'(') {
            // Full-width brackets carry their own spacing next to CJK text.
            if (result.size() >= 2 && result.back() == u' ' && IsCjkChar(result.at(result.size() - 2)))
                result.chop(1);
            result.append(u'（');
            ++count;
        } else if (ch == u')') {
            result.append(u'）');
            ++count;
            if (i + 2 < text.size() && text.at(i + 1) == u' ' && IsCjkChar(text.at(i + 2)))
                ++i;
        } else {
            result.append(ch);
        }
    }
    return {result, count};
}

TextOpResult OcrTextOps::ToChinesePunctuation(const QString& text)
{
    if (text.isEmpty())
        return {text, 0};
    static const QRegularExpression decimalPoint = Pattern(QStringLiteral("(\\d)\\.(\\d)"));
    const QList<bool> kept = ProtectedSeparators(text, decimalPoint);
    QString result = text;
    int count = 0;
    for (qsizetype i = 0; i < result.size(); ++i) {
        QChar& ch = result[i];
        switch (ch.unicode()) {
        case u'!':
            ch = u'！';
            break;
        case u',':
            ch = u'，';
            break;
        case u':':
            ch = u'：';
            break;
        case u';':
            ch = u'；';
            break;
        case u'?':
            ch = u'？';
            break;
        case u'.':
            // Only a sentence end: the last character or one before white space.
            if (kept.at(i) || (i + 1 < text.size() && !text.at(i + 1).isSpace()))
                continue;
            ch = u'。';
            break;
        default:
            continue;
        }
        ++count;
    }
    return {result, count};
}

TextOpResult OcrTextOps::ToEnglishPunctuation(const QString& text)
{
    if (text.isEmpty())
        return {text, 0};
    static const QRegularExpression digitGroupComma = Pattern(QStringLiteral("(\\d)，(\\d)"));
    const QList<bool> kept = ProtectedSeparators(text, digitGroupComma);
    QString result = text;
    int count = 0;
    for (qsizetype i = 0; i < result.size(); ++i) {
        QChar& ch = result[i];
        switch (ch.unicode()) {
        case u'。':
            ch = u'.';
            break;
        case u'！':
            ch = u'!';
            break;
        case u'，':
            ch = u',';
            if (kept.at(i))
                continue;
            break;
        case u'：':
            ch = u':';
            break;
        case u'；':
            ch = u';';
            break;
        case u'？':
            ch = u'?';
            break;
        default:
            continue;
        }
        ++count;
    }
    return {result, count};
}

} // namespace Ostrane::Core
