#include "app/capture/CaptureStickerPinner.h"

#include "base/logging/AppLogger.h"
#include "core/deps/DependencyManager.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>

namespace Ostrane::App {

using Core::AppLogger;
using Windows::StickerWindow;

namespace {

// Pixels compared in one format, so that alpha takes part.
bool SamePixels(const QImage& left, const QImage& right)
{
    if (left.size() != right.size())
        return false;
    return left.convertToFormat(QImage::Format_ARGB32) == right.convertToFormat(QImage::Format_ARGB32);
}

void Present(StickerWindow* sticker)
{
    sticker->show();
    sticker->raise();
    sticker->activateWindow();
    Windows::StickerFocusManager::SetFocus(sticker);
}

} // namespace

bool CaptureStickerPinner::RevealSameImage(const QImage& image, const QString& reason)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* sticker = qobject_cast<StickerWindow*>(widget);
        if (!sticker || !SamePixels(sticker->Image(), image))
            continue;
        try {
            AppLogger::Info(
                QStringLiteral("StickerDedup: ") + reason + QStringLiteral(" 判重命中已有贴图，跳过新建 → HistoryId=") +
                (sticker->HistoryId().isEmpty() ? QStringLiteral("-") : sticker->HistoryId()) + QLatin1Char(' ') +
                QString::number(image.width()) + QLatin1Char('x') + QString::number(image.height()));
            Present(sticker);
            Windows::StickerToastWindow::ShowAtTopCore(QStringLiteral("这张已贴过，已定位"), true);
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("StickerDedup.Reveal 异常: ") + QString::fromUtf8(exception.what()));
        }
        return true;
    }
    return false;
}

void CaptureStickerPinner::Pin(Services::StickerPinRequest request)
{
    auto* sticker = new StickerWindow(request.Image);
    if (request.HistoryId)
        sticker->SetHistoryId(*request.HistoryId);
    sticker->SetStickerScreenPosition(request.ScreenPosition);
    Present(sticker);
    if (request.Matting && !Core::DependencyManager::IsReady(QStringLiteral("matting"))) {
        // Background removal runs in the sticker once its component is there;
        // without it the sticker closes.
        AppLogger::Warn(QStringLiteral("CaptureSession: 抠图组件尚不可用，已关闭贴图"));
        sticker->close();
        Windows::StickerToastWindow::ShowAtTopCore(QStringLiteral("抠图组件尚不可用"), true);
    }
}

} // namespace Ostrane::App
