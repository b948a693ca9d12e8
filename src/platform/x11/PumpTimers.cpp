#include "platform/x11/PumpTimers.h"

#include <algorithm>
#include <limits>

namespace Ostrane::Platform::X11 {

void PumpTimers::Set(quintptr id, std::chrono::milliseconds interval, Clock::time_point now)
{
    interval = std::max(interval, MinimumInterval);
    Kill(id);
    m_entries.push_back(Entry{id, interval, now + interval});
}

bool PumpTimers::Kill(quintptr id)
{
    return std::erase_if(m_entries, [id](const Entry& entry) { return entry.Id == id; }) > 0;
}

int PumpTimers::TimeoutMs(Clock::time_point now) const
{
    if (m_entries.empty())
        return -1;
    const auto earliest = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                              return a.Due < b.Due;
                          })->Due;
    if (earliest <= now)
        return 0;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count();
    return static_cast<int>(std::min<decltype(wait)>(wait, std::numeric_limits<int>::max()));
}

QList<quintptr> PumpTimers::TakeDue(Clock::time_point now)
{
    std::vector<Entry*> due;
    for (Entry& entry : m_entries) {
        if (entry.Due <= now)
            due.push_back(&entry);
    }
    std::stable_sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) { return a->Due < b->Due; });
    QList<quintptr> ids;
    ids.reserve(static_cast<qsizetype>(due.size()));
    for (Entry* entry : due) {
        ids.append(entry->Id);
        entry->Due = now + entry->Interval;
    }
    return ids;
}

} // namespace Ostrane::Platform::X11
