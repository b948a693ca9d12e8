#include "core/statistics/UsageStatistics.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core {

void UsageStatistics::Flush()
{
    AppLogger::Debug(QStringLiteral("UsageStatistics.Flush: 无未保存的统计"));
}

} // namespace Ostrane::Core
