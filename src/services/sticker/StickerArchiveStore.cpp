#include "services/sticker/StickerArchiveStore.h"

#include "base/logging/AppLogger.h"

namespace Ostrane::Services {

void StickerArchiveStore::SaveActiveSession()
{
    Core::AppLogger::Debug(QStringLiteral("StickerArchiveStore.SaveActiveSession: 贴图存档尚不可用，未写入会话文件"));
}

} // namespace Ostrane::Services
