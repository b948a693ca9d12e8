#pragma once

#include "core/history/HistoryQuery.h"

#include <QString>

namespace Ostrane::Windows {

// What the history window's empty panel says for the query in force, the
// size of the history and whether collecting is on.
struct HistoryEmptyState
{
    QString Title;
    QString Hint;
    bool ShowClearSearch = false;
    bool ShowOpenSettings = false;
    // The magnifier instead of the clock.
    bool SearchIcon = false;
    // The hint is marked with the query's term.
    bool MarkHint = false;

    // searchText: the search box's text; collectionOff: the history mode is "Off".
    static HistoryEmptyState Describe(const Core::HistoryQuery& query, const QString& searchText, bool historyEmpty,
                                      bool collectionOff);
};

} // namespace Ostrane::Windows
