#pragma once

#include "base/logging/LogEntry.h"

#include <QList>

#include <optional>

namespace Ostrane::Core {

// Follows the in-memory log from snapshot to snapshot: remembers the
// sequence number of the newest entry taken in and hands out only what came
// after it. Works the same when the log is full and its count no longer grows.
class LogFeed
{
public:
    struct Update
    {
        bool FullReload = false; // Entries is the whole snapshot: replace what is shown
        QList<LogEntry> Entries; // otherwise the entries that arrived, oldest first
    };

    Update Reload(const QList<LogEntry>& snapshot);
    // Nothing when nothing arrived; a full reload when the taken-in entry is
    // gone (nothing taken in yet, or the log dropped it at its limit).
    std::optional<Update> Poll(const QList<LogEntry>& snapshot);

    // How many entries the log held at the last look.
    qsizetype LogCount() const { return m_logCount; }

private:
    void TakeIn(const QList<LogEntry>& snapshot);

    std::optional<quint64> m_newest;
    qsizetype m_logCount = 0;
};

} // namespace Ostrane::Core
