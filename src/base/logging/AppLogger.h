#pragma once

#include "base/logging/LogEntry.h"

#include <QList>
#include <QString>

#include <exception>

namespace Ostrane::Core {

// The one log of the process: the newest 2,000 entries in memory, every text
// redacted before it is stored. Any thread may log. With verbose logging each
// entry is also echoed to standard error in its export form.
class AppLogger
{
public:
    static constexpr int MaxEntries = 2000;

    AppLogger() = delete;

    static void Debug(const QString& message);
    static void Info(const QString& message);
    static void Warn(const QString& message);
    static void Error(const QString& message);
    static void Error(const QString& message, const std::exception& exception);

    // A null level is stored as "INFO"; a null message as the empty text.
    static void Write(const QString& level, const QString& message, const std::exception* exception = nullptr);

    static void Startup(const QString& name);
    static void Shutdown(const QString& name);

    static QList<LogEntry> GetSnapshot();

    // Read once from TAMRIX_VERBOSE_LOG: true only for exactly "1".
    static bool IsVerbose();
};

} // namespace Ostrane::Core
