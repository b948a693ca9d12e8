#include "core/capture/ocr/OcrNaturalFlow.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace Ostrane::Core::Capture {

namespace {

constexpr double DefaultMedianHeight = 20.0;
constexpr double SmallestCountedHeight = 2.0;
constexpr double DefaultMedianGap = 6.0;
constexpr double LargestCountedGap = 100.0;
constexpr double LargeGapPerHeight = 1.35;
constexpr double SmallestLargeGap = 18.0;
constexpr double LargeGapPerGap = 2.2;
constexpr double SmallestSentenceGap = 6.0;
constexpr double SentenceGapPerGap = 1.15;
constexpr double IndentPerHeight = 0.8;
constexpr double NarrowestSideBySide = 20.0;
constexpr double LargestSideBySideOverlap = 0.12;
constexpr double SideBySideGapPerHeight = 0.5;
constexpr qsizetype LongestHeading = 16;
constexpr qsizetype LongestPlainHeading = 10;
constexpr qsizetype ShortestLineUnderHeading = 15;
constexpr double TallHeadingPerHeight = 1.22;

// Built once and only read afterwards; \d and \s mean every decimal digit and
// every white space, not ASCII alone.
QRegularExpression Pattern(const QString& pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

const QRegularExpression& ContinuationStart()
{
    static const QRegularExpression pattern = Pattern(uR"re(^[，。！？；：、）》”』】\],.!?;:\)])re"_qs);
    return pattern;
}

const QRegularExpression& BulletMarker()
{
    static const QRegularExpression pattern = Pattern(uR"re(^\s*(?:[•·▪‣◦●]\s*|[-–—*]\s+))re"_qs);
    return pattern;
}

const QRegularExpression& NumberingMarker()
{
    static const QRegularExpression pattern = Pattern(
        uR"re(^\s*(?:\d{1,3}[.)、。．](?!\d)|[（(][一二三四五六七八九十百\d]+[）)]|[一二三四五六七八九十]+[、.．]|\[\d{1,3}\]|【\d{1,3}】|[①-⑳])\s*)re"_qs);
    return pattern;
}

const QRegularExpression& HyphenatedEnd()
{
    static const QRegularExpression pattern = Pattern(u"[A-Za-z]-$"_qs);
    return pattern;
}

const QRegularExpression& LowerCaseStart()
{
    static const QRegularExpression pattern = Pattern(u"^[a-z]"_qs);
    return pattern;
}

const QRegularExpression& IdeographThenLatin()
{
    static const QRegularExpression pattern = Pattern(u"([一-龥])([A-Za-z0-9@#$])"_qs);
    return pattern;
}

const QRegularExpression& LatinThenIdeograph()
{
    static const QRegularExpression pattern = Pattern(u"([A-Za-z0-9%)])([一-龥])"_qs);
    return pattern;
}

bool Matches(const QRegularExpression& pattern, const QString& text)
{
    return pattern.match(text).hasMatch();
}

bool IsAbbreviation(const QString& word)
{
    static const QStringList abbreviations{
        u"mr."_qs,  u"mrs."_qs, u"ms."_qs, u"dr."_qs,  u"prof."_qs, u"vs."_qs, u"etc."_qs,
        u"e.g."_qs, u"i.e."_qs, u"no."_qs, u"fig."_qs, u"inc."_qs,  u"co."_qs, u"ltd."_qs,
    };
    return abbreviations.contains(word, Qt::CaseInsensitive);
}

bool IsStrongSentenceEnd(QChar c)
{
    return c == u'。' || c == u'！' || c == u'？' || c == u'…';
}

bool IsCloser(QChar c)
{
    return c == u'”' || c == u'’' || c == u'」' || c == u'』' || c == u'）' || c == u')' || c == u'"';
}

bool BlocksHeading(QChar c)
{
    return c == u',' || c == u'-' || c == u':' || c == u'—' || c == u'、' || c == u'，' || c == u'：';
}

bool IsPunctuationOrSymbol(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

double UpperMedian(std::vector<double> values, double fallback)
{
    if (values.empty())
        return fallback;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double GapBetween(const OcrResultBox& previous, const OcrResultBox& current)
{
    return current.Bounds.y() - (previous.Bounds.y() + previous.Bounds.height());
}

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QString OcrNaturalFlow::FormatNaturalText(const QList<OcrResultBox>& lines)
{
    QList<OcrResultBox> kept;
    kept.reserve(lines.size());
    for (const OcrResultBox& line : lines)
        if (!IsBlank(line.Text))
            kept.append(line);
    if (kept.isEmpty())
        return {};
    if (kept.size() == 1)
        return JoinParagraphLines({kept.constFirst().Text});

    const double medianHeight = CalculateMedianHeight(kept);
    const double medianGap = CalculateMedianGap(kept);
    QString text;
    for (const QList<OcrResultBox>& paragraph : GroupBoxesIntoParagraphs(kept, medianHeight, medianGap)) {
        QStringList texts;
        texts.reserve(paragraph.size());
        for (const OcrResultBox& line : paragraph)
            texts.append(line.Text);
        const QString joined = JoinParagraphLines(texts);
        if (IsBlank(joined))
            continue;
        if (!text.isEmpty())
            text += u'\n';
        text += joined;
    }
    return text;
}

QString OcrNaturalFlow::JoinParagraphLines(const QStringList& lines)
{
    QString joined;
    for (const QString& line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        if (joined.isEmpty()) {
            joined = text;
            continue;
        }
        if (Matches(ContinuationStart(), text)) {
            joined += text;
            continue;
        }
        const QChar last = joined.back();
        const QChar first = text.front();
        if (IsCjk(last) && IsCjk(first)) {
            joined += text;
        } else if (Matches(HyphenatedEnd(), joined) && Matches(LowerCaseStart(), text)) {
            // A word broken at the line end.
            joined.chop(1);
            joined += text;
        } else if (last.isSpace() || IsCjkPunct(last) || IsCjkPunct(first)) {
            joined += text;
        } else {
            joined += u' ';
            joined += text;
        }
    }
    return ApplySpacing(joined);
}

QList<QList<OcrResultBox>> OcrNaturalFlow::GroupBoxesIntoParagraphs(const QList<OcrResultBox>& lines,
                                                                    double medianHeight, double medianGap)
{
    QList<QList<OcrResultBox>> paragraphs;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == 0 || ShouldBreakParagraph(lines.at(i - 1), lines.at(i), medianHeight, medianGap))
            paragraphs.append(QList<OcrResultBox>());
        paragraphs.back().append(lines.at(i));
    }
    return paragraphs;
}

bool OcrNaturalFlow::ShouldBreakParagraph(const OcrResultBox& previous, const OcrResultBox& current,
                                          double medianHeight, double medianGap)
{
    const QString a = previous.Text.trimmed();
    const QString b = current.Text.trimmed();
    if (a.isEmpty() || b.isEmpty())
        return true;
    if (Matches(ContinuationStart(), b))
        return false;
    if (HasListMarker(b))
        return true;

    const double gap = GapBetween(previous, current);
    if (gap > std::max({LargeGapPerHeight * medianHeight, SmallestLargeGap, LargeGapPerGap * medianGap}))
        return true;

    const QRectF& p = previous.Bounds;
    const QRectF& c = current.Bounds;
    const double narrower = std::min(p.width(), c.width());
    if (narrower > NarrowestSideBySide) {
        const double overlap = std::max(0.0, std::min(p.right(), c.right()) - std::max(p.left(), c.left()));
        // Side by side, not one under the other.
        if (overlap / narrower < LargestSideBySideOverlap && gap < SideBySideGapPerHeight * medianHeight)
            return true;
    }

    if (IsLikelyHeading(previous, current, a, b, medianHeight))
        return true;
    if (!IsSentenceEnd(a))
        return false;
    if (gap > std::max(SmallestSentenceGap, SentenceGapPerGap * medianGap))
        return true;
    if (c.x() > p.x() + IndentPerHeight * medianHeight)
        return true;
    const QChar first = b.front();
    return IsCjk(first) || first.isUpper();
}

bool OcrNaturalFlow::HasListMarker(const QString& text)
{
    if (text.isEmpty())
        return false;
    return Matches(BulletMarker(), text) || Matches(NumberingMarker(), text);
}

bool OcrNaturalFlow::IsSentenceEnd(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar last = text.back();
    if (IsStrongSentenceEnd(last))
        return true;
    if (IsCloser(last)) {
        if (text.size() < 2)
            return false;
        const QChar before = text.at(text.size() - 2);
        return IsStrongSentenceEnd(before) || before == u'!' || before == u'.' || before == u'?';
    }
    if (last == u'!' || last == u'?')
        return true;
    if (last != u'.')
        return false;
    // "1." is a number, not a sentence end.
    if (text.size() >= 2 && text.at(text.size() - 2).isDigit())
        return false;
    const QString word = text.mid(text.lastIndexOf(u' ') + 1);
    if (IsAbbreviation(word))
        return false;
    if (word.size() >= 4 && word.startsWith(u"http"_qs, Qt::CaseInsensitive))
        return false;
    return !word.contains(u'/') && !word.contains(u'\\');
}

bool OcrNaturalFlow::IsLikelyHeading(const OcrResultBox& previous, const OcrResultBox& /*current*/,
                                     const QString& previousText, const QString& currentText, double medianHeight)
{
    if (previousText.size() > LongestHeading)
        return false;
    if (previousText.isEmpty() || BlocksHeading(previousText.back()))
        return false;
    if (previous.Bounds.height() >= TallHeadingPerHeight * medianHeight)
        return true;
    if (std::any_of(previousText.begin(), previousText.end(), IsPunctuationOrSymbol))
        return false;
    if (previousText.size() > LongestPlainHeading)
        return false;
    return currentText.size() >= ShortestLineUnderHeading;
}

bool OcrNaturalFlow::IsCjk(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F) ||
           (u >= 0xFF00 && u <= 0xFFEF) || u == 0x2014 || u == 0x2026 || u == 0x2018 || u == 0x2019 || u == 0x201C ||
           u == 0x201D;
}

bool OcrNaturalFlow::IsCjkPunct(QChar c)
{
    static const QString marks = u"，。！：；？、（）《》【】「」『』‘’“”—…"_qs;
    return marks.contains(c);
}

QString OcrNaturalFlow::ApplySpacing(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString spaced = text;
    spaced.replace(LatinThenIdeograph(), u"\\1 \\2"_qs);
    spaced.replace(IdeographThenLatin(), u"\\1 \\2"_qs);
    return spaced;
}

double OcrNaturalFlow::CalculateMedianHeight(const QList<OcrResultBox>& lines)
{
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(lines.size()));
    for (const OcrResultBox& line : lines)
        if (line.Bounds.height() > SmallestCountedHeight)
            heights.push_back(line.Bounds.height());
    return UpperMedian(std::move(heights), DefaultMedianHeight);
}

double OcrNaturalFlow::CalculateMedianGap(const QList<OcrResultBox>& lines)
{
    std::vector<double> gaps;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const double gap = GapBetween(lines.at(i - 1), lines.at(i));
        if (gap >= 0 && gap < LargestCountedGap)
            gaps.push_back(gap);
    }
    return UpperMedian(std::move(gaps), DefaultMedianGap);
}

} // namespace Ostrane::Core::Capture
