#include "core/statistics/UsageStatistics.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core {
namespace {

int s_screenshots = 0;

} // namespace

void UsageStatistics::Flush()
{
    AppLogger::Debug(QStringLiteral("UsageStatistics.Flush: 无未保存的统计"));
}

void UsageStatistics::RecordScreenshot()
{
    ++s_screenshots;
}

int UsageStatistics::ScreenshotCount()
{
    return s_screenshots;
}

} // namespace Ostrane::Core
