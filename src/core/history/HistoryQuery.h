#pragma once

#include "core/history/CaptureHistorySource.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Ostrane::Core {

class CaptureHistoryItem;

enum class HistoryQueryMode
{
    Empty = 0,
    Time = 1,
    Source = 2,
    Keyword = 3,
};

// A search of the capture history written in a small Chinese language: a
// relative day, week or month (今天, 上周), a recent duration (3天内, 30分钟前),
// a date with an optional clock time (2024/3/5 14:30), a source filter
// (类型:贴图) or keywords. Parsing never fails: text that fits no form is a
// keyword search. Immutable once parsed.
class HistoryQuery
{
public:
    static const HistoryQuery& EmptyQuery();
    // now defaults to the current local time.
    static HistoryQuery Parse(const QString& text, const std::optional<QDateTime>& now = std::nullopt);
    // The one text form records and queries are compared in: full-width
    // letters, digits and punctuation folded to ASCII, white space runs made
    // one space, no space at either end. Case is kept.
    static QString NormalizeForSearch(const QString& text);

    bool Matches(const CaptureHistoryItem* record) const;
    std::optional<QString> HighlightTerm() const;

    HistoryQueryMode Mode() const { return m_mode; }
    const QString& Text() const { return m_text; }
    // Inclusive start and exclusive end; none is open.
    const std::optional<QDateTime>& Start() const { return m_start; }
    const std::optional<QDateTime>& End() const { return m_end; }
    // A prefix of the record's "HH:mm:ss" that must match too.
    const std::optional<QString>& ClockPrefix() const { return m_clockPrefix; }
    const QList<CaptureHistorySource>& Sources() const { return m_sources; }

private:
    struct Span
    {
        std::optional<QDateTime> Start;
        std::optional<QDateTime> End;
    };

    HistoryQuery() = default;
    HistoryQuery(HistoryQueryMode mode, QString text);
    static HistoryQuery TimeResult(const QString& text, const Span& span, std::optional<QString> clockPrefix);

    static std::optional<Span> TryRelativeWords(const QString& text, const QDateTime& now);
    static std::optional<Span> TryRelativeDuration(const QString& text, const QDateTime& now);
    static bool TryDateAndClock(const QString& text, int defaultYear, Span& span, std::optional<QString>& clockPrefix);
    static std::optional<Span> TryDateSpan(const QString& text, int defaultYear);
    static std::optional<Span> TryYearSpan(int year);
    static std::optional<Span> TryMonthSpan(int year, int month);
    static std::optional<Span> TryDaySpan(int year, int month, int day);
    static Span TryWeek(const QDateTime& now, int offset);
    static Span TryMonth(const QDateTime& now, int offset);
    static std::optional<QString> TryClockPrefix(const QString& text);
    static std::optional<QList<CaptureHistorySource>> TrySourceWord(const QString& text);
    static bool IsDigits(QStringView text);
    bool MatchesKeyword(const CaptureHistoryItem& record) const;

    HistoryQueryMode m_mode = HistoryQueryMode::Empty;
    QString m_text;
    std::optional<QDateTime> m_start;
    std::optional<QDateTime> m_end;
    qint64 m_startMs = 0;
    qint64 m_endMs = 0;
    std::optional<QString> m_clockPrefix;
    QList<CaptureHistorySource> m_sources;
    QStringList m_words;
};

} // namespace Ostrane::Core
