#include "base/logging/LogEntry.h"

namespace Ostrane::Core {

QString LogEntry::ToLine() const
{
    return Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" [") + Level +
           QStringLiteral("] ") + Message;
}

} // namespace Ostrane::Core
