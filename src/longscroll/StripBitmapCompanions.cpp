#include "longscroll/StripBitmapCompanions.h"

#include <algorithm>
#include <map>

namespace Ostrane::LongScroll {
namespace {

struct Table
{
    std::mutex Lock;
    std::map<std::weak_ptr<QImage>, std::shared_ptr<StripBitmapCompanion>, std::owner_less<std::weak_ptr<QImage>>>
        Entries;
    size_t LookupsSincePrune = 0;
    size_t SizeAfterPrune = 0;

    // Under Lock: entries whose bitmap went, swept now and then so a lookup
    // stays cheap. A table that holds many live bitmaps is swept only once
    // it has doubled, else every lookup would walk it.
    void PruneIfDue()
    {
        if (++LookupsSincePrune < 64 && Entries.size() < std::max<size_t>(256, 2 * SizeAfterPrune))
            return;
        LookupsSincePrune = 0;
        std::erase_if(Entries, [](const auto& entry) { return entry.first.expired(); });
        SizeAfterPrune = Entries.size();
    }
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

std::shared_ptr<StripBitmapCompanion> StripBitmapCompanion::For(const StripBitmap& bitmap)
{
    if (!bitmap)
        return {};
    Table& table = TheTable();
    const std::lock_guard guard(table.Lock);
    table.PruneIfDue();
    std::shared_ptr<StripBitmapCompanion>& companion = table.Entries[bitmap];
    if (!companion)
        companion = std::make_shared<StripBitmapCompanion>();
    return companion;
}

int StripBitmapCompanion::Count()
{
    Table& table = TheTable();
    const std::lock_guard guard(table.Lock);
    std::erase_if(table.Entries, [](const auto& entry) { return entry.first.expired(); });
    return static_cast<int>(table.Entries.size());
}

} // namespace Ostrane::LongScroll
