#include "windows/log/LogEntryViewModel.h"

namespace Ostrane::Windows {

LogEntryViewModel LogEntryViewModel::From(const Core::LogEntry& entry)
{
    const auto is = [&entry](QStringView level) { return entry.Level.compare(level, Qt::CaseInsensitive) == 0; };
    LogEntryViewModel row;
    row.Entry = entry;
    row.TimeText = entry.Time.toString(QStringLiteral("HH:mm:ss.zzz"));
    row.IsError = is(u"ERROR");
    row.IsWarn = is(u"WARN");
    row.IsInfo = is(u"INFO");
    row.IsDebug = is(u"DEBUG");
    return row;
}

} // namespace Ostrane::Windows
