#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Ostrane::Core {

// A point in time in UTC counted in 100-ns ticks from 0001-01-01T00:00:00Z,
// the precision of the stored "O" form; QDateTime keeps milliseconds only.
class UtcTimestamp
{
public:
    static constexpr qint64 TicksPerSecond = 10'000'000;

    constexpr UtcTimestamp() = default;
    static constexpr UtcTimestamp FromTicks(qint64 ticks) { return UtcTimestamp(ticks); }
    static UtcTimestamp Now();
    // Year 1, the value of an unreadable time.
    static constexpr UtcTimestamp MinValue() { return UtcTimestamp(0); }

    constexpr qint64 Ticks() const { return m_ticks; }

    // 2025-03-01T08:15:30.1234567Z: always seven fractional digits.
    QString ToRoundTripString() const;
    // ISO 8601 date and time, a fraction of up to seven digits, then Z, an
    // offset (+08:00, +0800) or nothing, which counts as UTC; converted to UTC.
    static std::optional<UtcTimestamp> Parse(const QString& text);

    // A time as it was written: the instant and the offset from UTC of the
    // clock that showed it.
    struct Zoned;
    // As Parse, keeping the offset (0 for Z or none).
    static std::optional<Zoned> ParseZoned(const QString& text);
    // The clock time at that offset with the offset, ISO 8601:
    // 2026-03-01T16:15:30.1234567+08:00, trailing zeros of the fraction
    // left out (the point too when none remain).
    QString ToOffsetString(int offsetMinutes) const;

    friend constexpr bool operator==(UtcTimestamp, UtcTimestamp) = default;
    friend constexpr auto operator<=>(UtcTimestamp, UtcTimestamp) = default;

private:
    explicit constexpr UtcTimestamp(qint64 ticks)
        : m_ticks(ticks)
    {}

    qint64 m_ticks = 0;
};

struct UtcTimestamp::Zoned
{
    UtcTimestamp Time;
    int OffsetMinutes = 0;

    QString ToString() const { return Time.ToOffsetString(OffsetMinutes); }
    // The same instant, whatever the offsets.
    friend bool operator==(const Zoned& a, const Zoned& b) { return a.Time == b.Time; }
};

} // namespace Ostrane::Core
