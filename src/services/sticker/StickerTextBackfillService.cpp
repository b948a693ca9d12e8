#include "services/sticker/StickerTextBackfillService.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Services {

QCoro::Task<void> StickerTextBackfillService::RunScheduledAsync()
{
    Core::AppLogger::Debug(QStringLiteral("StickerTextBackfillService.RunScheduledAsync: 无识别引擎，跳过回填"));
    co_return;
}

} // namespace Ostrane::Services
