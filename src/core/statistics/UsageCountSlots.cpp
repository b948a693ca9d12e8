#include "core/statistics/UsageCountSlots.h"

namespace Ostrane::Core {
namespace {

// A word: the low half counts; the high half is its tag, the day in the low
// bits and the discard number, modulo 256, above it. The owner takes the
// counts at least every write-behind delay, far below 2^32 of them.
constexpr int CountBits = 32;
constexpr quint64 CountMask = (quint64(1) << CountBits) - 1;
constexpr int DayBits = 24;
constexpr quint32 DayMask = (quint32(1) << DayBits) - 1;
constexpr quint32 DiscardMask = 0xFF;
// Days beyond the tag's bits (year 41,000 and on) are counted under the
// owner's lock; tag 0 names no day.
constexpr qint64 LastTaggedDay = DayMask;

bool Tagged(qint64 day)
{
    return day > 0 && day <= LastTaggedDay;
}

quint32 TagOf(qint64 day, quint32 discards)
{
    return Tagged(day) ? quint32(day) | ((discards & DiscardMask) << DayBits) : 0;
}

} // namespace

UsageCountSlots::Landing UsageCountSlots::Add(int series, qint64 day) noexcept
{
    const quint32 current = m_current.load(std::memory_order_acquire);
    if (!Tagged(day) || (current & DayMask) != quint32(day))
        return {};
    // Sequentially consistent: the owner's write-behind handshake relies on it.
    const quint64 before = m_words[series].Value.fetch_add(1);
    const quint32 tag = quint32(before >> CountBits);
    return {true, tag == current, tag};
}

UsageCountSlots::Taken UsageCountSlots::Take()
{
    Taken taken{m_day, {}};
    for (int i = 0; i < UsageDayBucket::SeriesCount; ++i) {
        // Only adds run beside this: the tag cannot change under it.
        const quint64 count = m_words[i].Value.load() & CountMask;
        if (count != 0)
            m_words[i].Value.fetch_sub(count);
        taken.Added[i] = qint64(count);
    }
    return taken;
}

UsageCountSlots::Taken UsageCountSlots::StartDay(qint64 day)
{
    Taken taken;
    Retag(day, &taken);
    return taken;
}

void UsageCountSlots::Discard()
{
    ++m_discards;
    Retag(m_day, nullptr);
}

std::optional<qint64> UsageCountSlots::LandedDay(const Landing& landing) const
{
    const quint32 day = landing.Tag & DayMask;
    // A tag of an earlier discard number: dropped with everything before it.
    if (day == 0 || landing.Tag >> DayBits != (m_discards & DiscardMask))
        return std::nullopt;
    return qint64(day);
}

void UsageCountSlots::Retag(qint64 day, Taken* taken)
{
    const quint32 tag = TagOf(day, m_discards);
    if (taken != nullptr)
        *taken = Taken{m_day, {}};
    for (int i = 0; i < UsageDayBucket::SeriesCount; ++i) {
        const quint64 before = m_words[i].Value.exchange(quint64(tag) << CountBits);
        if (taken != nullptr)
            taken->Added[i] = qint64(before & CountMask);
    }
    m_day = day;
    // Published after the words carry the new tag: a count that reads the new
    // day adds under it (or a later one).
    m_current.store(tag, std::memory_order_release);
}

} // namespace Ostrane::Core
