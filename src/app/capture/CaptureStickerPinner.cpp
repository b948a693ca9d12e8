#include "app/capture/CaptureStickerPinner.h"

#include "base/logging/AppLogger.h"
#include "core/deps/DependencyManager.h"
#include "windows/sticker/StickerDedup.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

namespace Ostrane::App {

using Core::AppLogger;
using Windows::StickerWindow;

namespace {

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
    StickerWindow* same = Windows::StickerDedup::FindSameImage(image);
    if (!same)
        return false;
    Windows::StickerDedup::Reveal(same, reason);
    return true;
}

void CaptureStickerPinner::Pin(Services::StickerPinRequest request)
{
    auto* sticker = new StickerWindow(request.Image, std::nullopt, std::nullopt, request.CleanImage, request.Shapes,
                                      request.InitialScale);
    sticker->SetCountsAsUse(request.CountsAsPinned);
    if (request.HistoryId)
        sticker->SetHistoryId(*request.HistoryId);
    // The capture's own shadow decides the idle halo; baked card effects are
    // not drawn a second time.
    sticker->SetCaptureShadowIntent(request.CaptureShadowIntent);
    if (request.BakedCard)
        sticker->ApplyBakedCaptureEffects(*request.BakedCard, request.BakedShadow,
                                          request.BakedShadow ? request.EffectMargin : 0);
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
