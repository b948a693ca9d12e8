#include "core/diagnostics/LogFeed.h"

#include <algorithm>

namespace Ostrane::Core {

void LogFeed::TakeIn(const QList<LogEntry>& snapshot)
{
    m_newest = snapshot.isEmpty() ? std::nullopt : std::optional<quint64>(snapshot.constLast().Sequence);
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
    // The taken-in entry is gone when the oldest one kept came after it.
    if (!m_newest || snapshot.constFirst().Sequence > *m_newest)
        return Reload(snapshot);
    if (snapshot.constLast().Sequence <= *m_newest)
        return std::nullopt;
    const auto firstNew = std::find_if(snapshot.cbegin(), snapshot.cend(),
                                       [this](const LogEntry& entry) { return entry.Sequence > *m_newest; });
    Update update{false, QList<LogEntry>(firstNew, snapshot.cend())};
    TakeIn(snapshot);
    return update;
}

} // namespace Ostrane::Core
