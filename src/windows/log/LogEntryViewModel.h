#pragma once

#include "base/logging/LogEntry.h"

#include <QString>

namespace Ostrane::Windows {

// One row of the log window.
struct LogEntryViewModel
{
    Core::LogEntry Entry;
    QString TimeText; // "HH:mm:ss.zzz"
    bool IsError = false;
    bool IsWarn = false;
    bool IsInfo = false;
    bool IsDebug = false;

    static LogEntryViewModel From(const Core::LogEntry& entry);

    const QString& Level() const { return Entry.Level; }
    const QString& Message() const { return Entry.Message; }
};

} // namespace Ostrane::Windows
