#include "core/recording/TempSpace.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Core {

void TempSpace::SweepOnStartup()
{
    AppLogger::Debug(QStringLiteral("TempSpace.SweepOnStartup: 无录屏临时区"));
}

} // namespace Ostrane::Core
