#include "windows/sticker/StickerDedup.h"

#include "base/logging/AppLogger.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <cstring>

namespace Ostrane::Windows {

using Core::AppLogger;

QList<StickerWindow*> StickerDedup::OpenStickers()
{
    return StickerRegistry::Open();
}

StickerWindow* StickerDedup::FindSameHistory(const QString& historyId)
{
    if (historyId.isEmpty())
        return nullptr;
    for (StickerWindow* sticker : OpenStickers()) {
        if (sticker->HistoryId() == historyId)
            return sticker;
    }
    return nullptr;
}

StickerWindow* StickerDedup::FindSameImage(const QImage& bitmap)
{
    for (StickerWindow* sticker : OpenStickers()) {
        if (sticker->StickerKindTag() == u"image"_qs && !sticker->Image().isNull() &&
            SamePixels(sticker->Image(), bitmap))
            return sticker;
    }
    return nullptr;
}

StickerWindow* StickerDedup::FindSameText(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    for (StickerWindow* sticker : OpenStickers()) {
        if (sticker->DedupText() == text)
            return sticker;
    }
    return nullptr;
}

bool StickerDedup::SamePixels(const QImage& existing, const QImage& candidate)
{
    try {
        if (existing.width() != candidate.width() || existing.height() != candidate.height())
            return false;
        if (existing.width() <= 0 || existing.height() <= 0)
            return false;
        // Straight ARGB, so a 24-bit and an opaque 32-bit copy compare equal.
        const QImage a =
            existing.format() == QImage::Format_ARGB32 ? existing : existing.convertToFormat(QImage::Format_ARGB32);
        const QImage b =
            candidate.format() == QImage::Format_ARGB32 ? candidate : candidate.convertToFormat(QImage::Format_ARGB32);
        const size_t rowBytes = size_t(a.width()) * 4;
        for (int y = 0; y < a.height(); ++y) {
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
                return false;
        }
        return true;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerDedup: 像素比对失败，按不重复处理。") +
                        QString::fromUtf8(exception.what()));
        return false;
    }
}

void StickerDedup::Reveal(StickerWindow* sticker, const QString& reason)
{
    if (!sticker)
        return;
    try {
        AppLogger::Info(QStringLiteral("StickerDedup: ") + reason + QStringLiteral(" 判重命中已有贴图，跳过新建 → ") +
                        QStringLiteral("HistoryId=") +
                        (sticker->HistoryId().isEmpty() ? u"-"_qs : sticker->HistoryId()) +
                        QStringLiteral(" %1x%2").arg(sticker->SourceWidth()).arg(sticker->SourceHeight()));
        if (!sticker->isVisible())
            sticker->show();
        Services::WindowPresentationHelper::BringNativeToForeground(sticker->NativeWindow());
        StickerFocusManager::SetFocus(sticker);
        StickerToastWindow::ShowAtTopCore(QStringLiteral("这张已贴过，已定位"), true);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerDedup.Reveal 异常: ") + QString::fromUtf8(exception.what()));
    }
}

} // namespace Ostrane::Windows
