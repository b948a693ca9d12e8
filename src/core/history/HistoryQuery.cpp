#include "core/history/HistoryQuery.h"

#include "core/history/CaptureHistoryItem.h"

#include <QLocale>

namespace Ostrane::Core {
namespace {

QChar FoldFullWidth(QChar ch)
{
    const char16_t c = ch.unicode();
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return QChar(static_cast<char16_t>(c - 0xFEE0));
    switch (c) {
    case 0xFF1A:
        return u':';
    case 0xFF0F:
        return u'/';
    case 0xFF0D:
    case 0x2014:
        return u'-';
    case 0xFF0E:
    case 0x3002:
        return u'.';
    case 0xFF0C:
    case 0x3001:
        return u',';
    case 0xFF1B:
        return u';';
    case 0xFF01:
        return u'!';
    case 0xFF1F:
        return u'?';
    case 0xFF08:
    case 0x3010:
    case 0x3014:
        return u'(';
    case 0xFF09:
    case 0x3011:
    case 0x3015:
        return u')';
    case 0x201C:
    case 0x201D:
    case 0x300C:
    case 0x300D:
        return u'"';
    case 0x2018:
    case 0x2019:
    case 0x300E:
    case 0x300F:
        return u'\'';
    case 0xFF5E:
        return u'~';
    default:
        return ch;
    }
}

QDateTime StartOfDay(const QDateTime& now)
{
    return QDateTime(now.date(), QTime(0, 0));
}

int DigitValue(QStringView text)
{
    int value = 0;
    for (const QChar ch : text)
        value = value * 10 + (ch.unicode() - u'0');
    return value;
}

} // namespace

const HistoryQuery& HistoryQuery::EmptyQuery()
{
    static const HistoryQuery empty;
    return empty;
}

HistoryQuery::HistoryQuery(HistoryQueryMode mode, QString text)
    : m_mode(mode)
    , m_text(std::move(text))
{
    for (const QString& word : m_text.split(u' ', Qt::SkipEmptyParts))
        m_words.append(word);
}

QString HistoryQuery::NormalizeForSearch(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar raw : text) {
        const QChar ch = FoldFullWidth(raw);
        if (ch.isSpace()) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out += u' ';
            pendingSpace = false;
        }
        out += ch;
    }
    return out;
}

bool HistoryQuery::IsDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar ch : text) {
        if (ch.unicode() < u'0' || ch.unicode() > u'9')
            return false;
    }
    return true;
}

HistoryQuery HistoryQuery::TimeResult(const QString& text, const Span& span, std::optional<QString> clockPrefix)
{
    HistoryQuery query(HistoryQueryMode::Time, text);
    query.m_start = span.Start;
    query.m_end = span.End;
    query.m_startMs = span.Start ? span.Start->toMSecsSinceEpoch() : 0;
    query.m_endMs = span.End ? span.End->toMSecsSinceEpoch() : 0;
    query.m_clockPrefix = std::move(clockPrefix);
    return query;
}

HistoryQuery HistoryQuery::Parse(const QString& text, const std::optional<QDateTime>& now)
{
    const QString n = NormalizeForSearch(text);
    if (n.isEmpty())
        return EmptyQuery();
    const QDateTime current = now.value_or(QDateTime::currentDateTime());
    if (std::optional<Span> span = TryRelativeWords(n, current))
        return TimeResult(n, *span, std::nullopt);
    if (std::optional<Span> span = TryRelativeDuration(n, current))
        return TimeResult(n, *span, std::nullopt);
    Span span;
    std::optional<QString> clock;
    if (TryDateAndClock(n, current.date().year(), span, clock))
        return TimeResult(n, span, std::move(clock));
    if (std::optional<QList<CaptureHistorySource>> sources = TrySourceWord(n)) {
        HistoryQuery query(HistoryQueryMode::Source, n);
        query.m_sources = *sources;
        return query;
    }
    return HistoryQuery(HistoryQueryMode::Keyword, n);
}

std::optional<HistoryQuery::Span> HistoryQuery::TryRelativeWords(const QString& text, const QDateTime& now)
{
    const QDateTime today = StartOfDay(now);
    if (text == u"今天")
        return Span{today, today.addDays(1)};
    if (text == u"昨天")
        return Span{today.addDays(-1), today};
    if (text == u"前天")
        return Span{today.addDays(-2), today.addDays(-1)};
    if (text == u"本周")
        return TryWeek(now, 0);
    if (text == u"上周")
        return TryWeek(now, -1);
    if (text == u"本月")
        return TryMonth(now, 0);
    if (text == u"上个月")
        return TryMonth(now, -1);
    return std::nullopt;
}

HistoryQuery::Span HistoryQuery::TryWeek(const QDateTime& now, int offset)
{
    const QDateTime start = StartOfDay(now).addDays(1 - now.date().dayOfWeek() + 7 * offset);
    return Span{start, start.addDays(7)};
}

HistoryQuery::Span HistoryQuery::TryMonth(const QDateTime& now, int offset)
{
    const QDateTime start = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)).addMonths(offset);
    return Span{start, start.addMonths(1)};
}

std::optional<HistoryQuery::Span> HistoryQuery::TryRelativeDuration(const QString& text, const QDateTime& now)
{
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).unicode() >= u'0' && text.at(digits).unicode() <= u'9')
        ++digits;
    if (digits < 1 || digits > 4 || text.size() < digits + 2)
        return std::nullopt;
    const QChar last = text.back();
    if (last != u'前' && last != u'内')
        return std::nullopt;
    const int amount = DigitValue(QStringView(text).left(digits));
    if (amount <= 0)
        return std::nullopt;
    const QStringView unit = QStringView(text).mid(digits, text.size() - digits - 1);
    QDateTime start;
    if (unit == u"分" || unit == u"分钟")
        start = now.addSecs(-60LL * amount);
    else if (unit == u"小时")
        start = now.addSecs(-3600LL * amount);
    else if (unit == u"天" || unit == u"日")
        start = now.addDays(-amount);
    else if (unit == u"周")
        start = now.addDays(-7LL * amount);
    else if (unit == u"月" || unit == u"个月")
        start = now.addMonths(-amount);
    else if (unit == u"年")
        start = now.addYears(-amount);
    else
        return std::nullopt;
    return Span{start, now};
}

bool HistoryQuery::TryDateAndClock(const QString& text, int defaultYear, Span& span,
                                   std::optional<QString>& clockPrefix)
{
    const qsizetype space = text.indexOf(u' ');
    if (space == text.size() - 1)
        return false;
    const QString datePart = space < 0 ? text : text.left(space);
    const std::optional<Span> date = TryDateSpan(datePart, defaultYear);
    if (space >= 0) {
        if (!date)
            return false;
        std::optional<QString> clock = TryClockPrefix(text.mid(space + 1));
        if (!clock)
            return false;
        span = *date;
        clockPrefix = std::move(clock);
        return true;
    }
    if (date) {
        span = *date;
        clockPrefix.reset();
        return true;
    }
    if (text.contains(u':')) {
        if (std::optional<QString> clock = TryClockPrefix(text)) {
            span = Span{};
            clockPrefix = std::move(clock);
            return true;
        }
    }
    return false;
}

std::optional<HistoryQuery::Span> HistoryQuery::TryDateSpan(const QString& text, int defaultYear)
{
    if (text.size() > 1 && text.back() == u'月') {
        const QStringView rest = QStringView(text).chopped(1);
        if (rest.size() <= 2 && IsDigits(rest))
            return TryMonthSpan(defaultYear, DigitValue(rest));
    }
    if (text.size() > 1 && text.back() == u'年') {
        const QStringView rest = QStringView(text).chopped(1);
        if (rest.size() == 4 && IsDigits(rest))
            return TryYearSpan(DigitValue(rest));
    }
    QString s = text;
    s.replace(u'年', u'-').replace(u'月', u'-').replace(u'日', u' ').replace(u'/', u'-').replace(u'.', u'-');
    s = s.trimmed();
    while (s.endsWith(u'-'))
        s.chop(1);
    if (s.isEmpty())
        return std::nullopt;
    const QStringList parts = s.split(u'-', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    for (const QString& part : parts) {
        if (!IsDigits(part) || part.size() > (parts.size() == 1 ? 8 : 4))
            return std::nullopt;
    }
    if (parts.size() == 1) {
        const QStringView only = parts.first();
        if (only.size() == 8)
            return TryDaySpan(DigitValue(only.left(4)), DigitValue(only.mid(4, 2)), DigitValue(only.mid(6, 2)));
        if (only.size() == 6)
            return TryMonthSpan(DigitValue(only.left(4)), DigitValue(only.mid(4, 2)));
        return std::nullopt;
    }
    if (parts.size() == 2) {
        if (parts.first().size() > 2)
            return TryMonthSpan(DigitValue(parts.at(0)), DigitValue(parts.at(1)));
        return TryDaySpan(defaultYear, DigitValue(parts.at(0)), DigitValue(parts.at(1)));
    }
    int year = DigitValue(parts.at(0));
    if (parts.at(0).size() <= 2)
        year += 2000;
    return TryDaySpan(year, DigitValue(parts.at(1)), DigitValue(parts.at(2)));
}

std::optional<HistoryQuery::Span> HistoryQuery::TryYearSpan(int year)
{
    if (year < 1900 || year > 9999)
        return std::nullopt;
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0));
    return Span{start, start.addYears(1)};
}

std::optional<HistoryQuery::Span> HistoryQuery::TryMonthSpan(int year, int month)
{
    if (year < 1900 || year > 9999 || month < 1 || month > 12)
        return std::nullopt;
    const QDateTime start(QDate(year, month, 1), QTime(0, 0));
    return Span{start, start.addMonths(1)};
}

std::optional<HistoryQuery::Span> HistoryQuery::TryDaySpan(int year, int month, int day)
{
    if (year < 1900 || year > 9999 || !QDate::isValid(year, month, day))
        return std::nullopt;
    const QDateTime start(QDate(year, month, day), QTime(0, 0));
    return Span{start, start.addDays(1)};
}

std::optional<QString> HistoryQuery::TryClockPrefix(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    const QStringView hourText = colon < 0 ? QStringView(text) : QStringView(text).left(colon);
    if (hourText.size() < 1 || hourText.size() > 2 || !IsDigits(hourText))
        return std::nullopt;
    const int hour = DigitValue(hourText);
    if (hour > 23)
        return std::nullopt;
    const QString prefix = QStringLiteral("%1").arg(hour, 2, 10, QChar(u'0'));
    if (colon < 0)
        return prefix;
    const QStringView tail = QStringView(text).mid(colon);
    if (tail.size() > 6 || tail.back() == u':')
        return std::nullopt;
    for (const QChar ch : tail) {
        if (ch != u':' && (ch.unicode() < u'0' || ch.unicode() > u'9'))
            return std::nullopt;
    }
    return prefix + tail.toString();
}

std::optional<QList<CaptureHistorySource>> HistoryQuery::TrySourceWord(const QString& text)
{
    const QString prefix = QStringLiteral("类型:");
    if (!text.startsWith(prefix))
        return std::nullopt;
    const QStringView word = QStringView(text).mid(prefix.size());
    if (word == u"截图")
        return QList<CaptureHistorySource>{CaptureHistorySource::Save, CaptureHistorySource::Clipboard};
    if (word == u"贴图")
        return QList<CaptureHistorySource>{CaptureHistorySource::Sticker};
    if (word == u"长截图")
        return QList<CaptureHistorySource>{CaptureHistorySource::LongScroll};
    return std::nullopt;
}

std::optional<QString> HistoryQuery::HighlightTerm() const
{
    if (m_mode == HistoryQueryMode::Empty || m_text.isEmpty())
        return std::nullopt;
    return m_text;
}

bool HistoryQuery::MatchesKeyword(const CaptureHistoryItem& record) const
{
    const QString& searchText = record.SearchText();
    if (searchText.isEmpty() || m_words.empty())
        return false;
    for (const QString& word : m_words) {
        if (searchText.contains(word, Qt::CaseInsensitive))
            continue;
        const QString& spaceless = record.SpacelessSearchText();
        if (spaceless.isEmpty() || !spaceless.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool HistoryQuery::Matches(const CaptureHistoryItem* record) const
{
    if (!record)
        return false;
    switch (m_mode) {
    case HistoryQueryMode::Empty:
        return true;
    case HistoryQueryMode::Keyword:
        return MatchesKeyword(*record);
    case HistoryQueryMode::Time:
        if (MatchesKeyword(*record))
            return true;
        if (m_start && record->TimeMs() < m_startMs)
            return false;
        if (m_end && record->TimeMs() >= m_endMs)
            return false;
        return !m_clockPrefix || record->ClockText().startsWith(*m_clockPrefix);
    case HistoryQueryMode::Source:
        return MatchesKeyword(*record) || m_sources.contains(record->Source());
    }
    return false;
}

} // namespace Ostrane::Core
