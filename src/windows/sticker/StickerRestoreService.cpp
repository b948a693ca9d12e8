#include "windows/sticker/StickerRestoreService.h"

#include "base/logging/AppLogger.h"
#include "windows/sticker/StickerToastWindow.h"

namespace Ostrane::Windows {

void StickerRestoreService::RestoreActiveSession()
{
    Core::AppLogger::Debug(QStringLiteral("StickerRestoreService.RestoreActiveSession: 无贴图会话存档"));
}

void StickerRestoreService::RestoreLast()
{
    StickerToastWindow::ShowAtTop(QStringLiteral("没有可恢复的贴图"));
}

} // namespace Ostrane::Windows
