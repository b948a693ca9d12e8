#pragma once

#include "core/statistics/UsageDayBucket.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <limits>
#include <optional>

namespace Ostrane::Core {

// The five series' counts of the counting day as atomic words, so a count is
// one atomic add and takes no lock. Each word carries the day it counts for
// and the number of discards so far in its top bits: an add that races with
// a change of the counting day, or with Discard, learns from the word it
// changed where its count went. Add may run on any thread at any time;
// everything else runs under the owner's lock.
class UsageCountSlots
{
public:
    using Counts = std::array<qint64, UsageDayBucket::SeriesCount>;
    static constexpr qint64 NoDay = std::numeric_limits<qint64>::min();

    // Where one count went.
    struct Landing
    {
        // False when the day is not the counting day: nothing was added.
        bool Added = false;
        // Added under the counting day it was meant for.
        bool Placed = false;
        // The day and discard number of the word it was added to.
        quint32 Tag = 0;
    };

    // Counts taken out of the words, with the Julian day they were made on.
    struct Taken
    {
        qint64 Day = NoDay;
        Counts Added{};
    };

    // One count of series on the Julian day, when that is the counting day.
    Landing Add(int series, qint64 day) noexcept;

    qint64 CountingDay() const { return m_day; }
    // Takes what was added since the last take.
    Taken Take();
    // Makes day the counting day and hands back the old day's counts.
    Taken StartDay(qint64 day);
    // Drops every count added so far; the counting day stays.
    void Discard();
    // The day a count that was added but not placed went to; none when
    // Discard dropped it.
    std::optional<qint64> LandedDay(const Landing& landing) const;

private:
    struct alignas(64) Word
    {
        std::atomic<quint64> Value{0};
    };

    void Retag(qint64 day, Taken* taken);

    // The tag of the counting day, read by every count.
    alignas(64) std::atomic<quint32> m_current{0};
    // One cache line per series: counts of different series do not contend.
    std::array<Word, UsageDayBucket::SeriesCount> m_words;

    qint64 m_day = NoDay;
    quint32 m_discards = 0;
};

} // namespace Ostrane::Core
