#include "app/capture/CaptureStickerPinner.h"

#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerDedup.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

namespace Ostrane::App {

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
    if (!request.Texts.isEmpty())
        sticker->SetRestoredTexts(request.Texts);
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
    // A sticker made only to carry the cut-out goes when it does not keep it.
    if (request.Matting)
        sticker->Cutout().ExecuteMatting(request.Matting, std::nullopt, true);
}

} // namespace Ostrane::App
