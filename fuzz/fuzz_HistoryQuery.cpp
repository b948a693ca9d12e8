// Feeds arbitrary text to the history query language: parsing must never
// crash or hang, the normalised form must be a fixed point, and a parsed
// query must answer for any record.
#include "core/history/CaptureHistoryItem.h"
#include "core/history/HistoryQuery.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using Ostrane::Core::CaptureHistoryItem;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::HistoryQuery;
using Ostrane::Core::HistoryQueryMode;

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const QDateTime& Now()
{
    static const QDateTime now(QDate(2024, 3, 10), QTime(15, 20, 30));
    return now;
}

const QList<CaptureHistoryItem>& Records()
{
    static const QList<CaptureHistoryItem> records{
        CaptureHistoryItem(u"a"_qs, Now(), 1, 1, CaptureHistorySource::Save, {}, 1, u"hello world 今天"_qs),
        CaptureHistoryItem(u"b"_qs, Now().addDays(-40), 1, 1, CaptureHistorySource::Sticker, {}, 1,
                           u"h e l l o　ｗｏｒｌｄ"_qs),
        CaptureHistoryItem(u"c"_qs, QDateTime(QDate(9999, 12, 31), QTime(23, 59)), 1, 1,
                           CaptureHistorySource::LongScroll, {}, 1, {}),
        CaptureHistoryItem(u"d"_qs, QDateTime(QDate(1, 1, 1), QTime(0, 0)), 1, 1, CaptureHistorySource::Clipboard, {},
                           1, u"2024/3/5 14:30"_qs),
    };
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString normalized = HistoryQuery::NormalizeForSearch(text);
    Require(HistoryQuery::NormalizeForSearch(normalized) == normalized);
    Require(!normalized.startsWith(u' ') && !normalized.endsWith(u' ') && !normalized.contains(u"  "));

    const HistoryQuery query = HistoryQuery::Parse(text, Now());
    Require(query.Text() == normalized);
    Require((query.Mode() == HistoryQueryMode::Empty) == normalized.isEmpty());
    Require(query.HighlightTerm().has_value() == !normalized.isEmpty());
    for (const CaptureHistoryItem& record : Records())
        (void)query.Matches(&record);
    if (query.Mode() == HistoryQueryMode::Empty) {
        for (const CaptureHistoryItem& record : Records())
            Require(query.Matches(&record));
    }
    return 0;
}
