#include "core/diagnostics/LogEntryFilter.h"

namespace Ostrane::Core {
namespace {

bool IsLevel(const QString& level, QStringView name)
{
    return level.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

LogEntryFilter::LogEntryFilter(Level level, const QString& search)
    : m_level(level)
    , m_search(search.trimmed())
{}

bool LogEntryFilter::Passes(const LogEntry& entry) const
{
    switch (m_level) {
    case Level::All:
        break;
    case Level::Info:
        if (!IsLevel(entry.Level, u"INFO") && !IsLevel(entry.Level, u"DEBUG"))
            return false;
        break;
    case Level::Warn:
        if (!IsLevel(entry.Level, u"WARN"))
            return false;
        break;
    case Level::Error:
        if (!IsLevel(entry.Level, u"ERROR"))
            return false;
        break;
    }
    return m_search.isEmpty() || entry.Message.contains(m_search, Qt::CaseInsensitive) ||
           entry.Level.contains(m_search, Qt::CaseInsensitive);
}

} // namespace Ostrane::Core
