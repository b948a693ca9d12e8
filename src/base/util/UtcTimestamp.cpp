#include "base/util/UtcTimestamp.h"

#include <QRegularExpression>

#include <chrono>

namespace Ostrane::Core {

namespace {

// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr qint64 UnixEpochDays = 719'162;
constexpr qint64 TicksPerDay = 86'400 * UtcTimestamp::TicksPerSecond;

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
qint64 DaysFromCivil(qint64 year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + static_cast<qint64>(dayOfEra) - 719'468;
}

struct CivilDate
{
    qint64 Year;
    unsigned Month;
    unsigned Day;
};

CivilDate CivilFromDays(qint64 days)
{
    days += 719'468;
    const qint64 era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {static_cast<qint64>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeap(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(qint64 year, unsigned month)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

} // namespace

UtcTimestamp UtcTimestamp::Now()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const qint64 ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    return UtcTimestamp(UnixEpochDays * TicksPerDay + ticks);
}

QString UtcTimestamp::ToRoundTripString() const
{
    const qint64 days = m_ticks / TicksPerDay;
    const qint64 inDay = m_ticks % TicksPerDay;
    const CivilDate date = CivilFromDays(days - UnixEpochDays);
    const qint64 seconds = inDay / TicksPerSecond;
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7Z")
        .arg(date.Year, 4, 10, QChar(u'0'))
        .arg(date.Month, 2, 10, QChar(u'0'))
        .arg(date.Day, 2, 10, QChar(u'0'))
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'))
        .arg(inDay % TicksPerSecond, 7, 10, QChar(u'0'));
}

std::optional<UtcTimestamp> UtcTimestamp::Parse(const QString& text)
{
    const std::optional<Zoned> zoned = ParseZoned(text);
    if (!zoned)
        return std::nullopt;
    return zoned->Time;
}

QString UtcTimestamp::ToOffsetString(int offsetMinutes) const
{
    const qint64 local = m_ticks + qint64(offsetMinutes) * 60 * TicksPerSecond;
    const qint64 days = local / TicksPerDay;
    const qint64 inDay = local % TicksPerDay;
    const CivilDate date = CivilFromDays(days - UnixEpochDays);
    const qint64 seconds = inDay / TicksPerSecond;
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                       .arg(date.Year, 4, 10, QChar(u'0'))
                       .arg(date.Month, 2, 10, QChar(u'0'))
                       .arg(date.Day, 2, 10, QChar(u'0'))
                       .arg(seconds / 3600, 2, 10, QChar(u'0'))
                       .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                       .arg(seconds % 60, 2, 10, QChar(u'0'));
    QString fraction = QStringLiteral("%1").arg(inDay % TicksPerSecond, 7, 10, QChar(u'0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return text + (offsetMinutes < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(magnitude / 60, 2, 10, QChar(u'0')).arg(magnitude % 60, 2, 10, QChar(u'0'));
}

std::optional<UtcTimestamp::Zoned> UtcTimestamp::ParseZoned(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(
            R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,7}))?)?)?\s*(Z|[+-]\d{2}:?\d{2})?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 year = match.captured(1).toLongLong();
    const unsigned month = match.captured(2).toUInt();
    const unsigned day = match.captured(3).toUInt();
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    const qint64 fraction = match.captured(7).leftJustified(7, u'0').toLongLong();
    qint64 offsetSeconds = 0;
    const QString zone = match.captured(8);
    if (!zone.isEmpty() && zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
        const QString digits = QString(zone.mid(1)).remove(u':');
        const int offsetHours = digits.left(2).toInt();
        const int offsetMinutes = digits.mid(2).toInt();
        if (offsetHours > 14 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
    }
    const qint64 days = DaysFromCivil(year, month, day) + UnixEpochDays;
    const qint64 ticks =
        days * TicksPerDay + (hour * 3600 + minute * 60 + second - offsetSeconds) * TicksPerSecond + fraction;
    if (ticks < 0)
        return std::nullopt;
    return Zoned{UtcTimestamp(ticks), int(offsetSeconds / 60)};
}

} // namespace Ostrane::Core
