#include "services/StickerArchiveStore.h"

#include "core/logging/AppLogger.h"

namespace Ostrane::Services {

void StickerArchiveStore::SaveActiveSession()
{
    Core::AppLogger::Debug(QStringLiteral("StickerArchiveStore.SaveActiveSession: 贴图存档尚不可用，未写入会话文件"));
}

} // namespace Ostrane::Services
