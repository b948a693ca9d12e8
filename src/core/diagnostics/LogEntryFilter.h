#pragma once

#include "base/logging/LogEntry.h"

#include <QString>

namespace Ostrane::Core {

// Which log entries the log window shows: a level choice and a search text.
class LogEntryFilter
{
public:
    // In the order of the window's level drop-down.
    enum class Level
    {
        All,
        Info, // INFO and DEBUG
        Warn,
        Error
    };

    LogEntryFilter() = default;
    LogEntryFilter(Level level, const QString& search);

    // Levels and the trimmed search text compare without regard to case.
    bool Passes(const LogEntry& entry) const;

private:
    Level m_level = Level::All;
    QString m_search;
};

} // namespace Ostrane::Core
