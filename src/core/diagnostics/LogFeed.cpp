#include "core/diagnostics/LogFeed.h"

namespace Ostrane::Core {
namespace {

// Snapshots copy entries, so "the same entry" is the same time, level and text.
bool SameEntry(const LogEntry& a, const LogEntry& b)
{
    return a.Time == b.Time && a.Level == b.Level && a.Message == b.Message;
}

} // namespace

void LogFeed::TakeIn(const QList<LogEntry>& snapshot)
{
    m_newest = snapshot.isEmpty() ? std::nullopt : std::optional<LogEntry>(snapshot.constLast());
    m_logCount = snapshot.size();
}

LogFeed::Update LogFeed::Reload(const QList<LogEntry>& snapshot)
{
    TakeIn(snapshot);
    return Update{true, snapshot};
}

std::optional<LogFeed::Update> LogFeed::Poll(const QList<LogEntry>& snapshot)
{
    if (snapshot.isEmpty())
        return std::nullopt;
    if (!m_newest)
        return Reload(snapshot);
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        if (!SameEntry(snapshot[i], *m_newest))
            continue;
        if (i == snapshot.size() - 1)
            return std::nullopt;
        Update update{false, snapshot.mid(i + 1)};
        TakeIn(snapshot);
        return update;
    }
    return Reload(snapshot);
}

} // namespace Ostrane::Core
