#include "services/sticker/StickerArchiveStore.h"

#include "base/logging/AppLogger.h"
#include "services/sticker/StickerArchive.h"

namespace Ostrane::Services {

void StickerArchiveStore::SaveActiveSession()
{
    Core::AppLogger::Debug(QStringLiteral("StickerArchiveStore.SaveActiveSession: 贴图存档尚不可用，未写入会话文件"));
}

void StickerArchiveStore::TryWrite(const StickerArchive& archive)
{
    if (archive.HistoryId.isEmpty())
        return;
    Core::AppLogger::Debug(QStringLiteral("StickerArchiveStore.TryWrite: 贴图存档尚不可用，未写入 ") +
                           archive.HistoryId);
}

} // namespace Ostrane::Services
