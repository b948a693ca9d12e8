#pragma once

#include "core/capture/ocr/OcrResultData.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>

namespace Ostrane::Services {

// A sticker that shows a picture while its translation is on the way. UI thread.
class ITranslatingSticker
{
public:
    virtual ~ITranslatingSticker() = default;

    // False once the user closed it.
    virtual bool IsOpen() const = 0;
    // The sticker's translation gate, taken by a 0 -> 1 exchange; false when
    // it was taken already.
    virtual bool TryTakeGate() = 0;
    virtual void HideTranslatingOverlay() = 0;
    // A click then switches between the two; the translation shows.
    virtual void ShowTranslation(const QImage& source, const QImage& translated) = 0;
};

// The windows the overlay's recognition, translation and AI flows end in.
// UI thread; the flows post to it from their continuations.
class ICaptureFeatureWindows
{
public:
    virtual ~ICaptureFeatureWindows() = default;

    // A toast at the top of the primary screen that closes by itself.
    virtual void ShowTopToast(const QString& text) = 0;
    // A top toast that stays until ClosePendingToast; a no-op when none is up.
    virtual void ShowPendingToast(const QString& text) = 0;
    virtual void ClosePendingToast() = 0;
    // The recognition window, or the result toast; both keep the picture.
    virtual void ShowOcrWindow(const Core::Capture::OcrResultData& result, const QImage& picture, double seconds) = 0;
    virtual void ShowOcrToast(const Core::Capture::OcrResultData& result, const QImage& picture, double seconds) = 0;
    // A new sticker at the screen position (physical px), shown, focused and
    // saying "翻译中…". Throws when it cannot be made.
    virtual std::shared_ptr<ITranslatingSticker> OpenTranslatingSticker(const QImage& picture,
                                                                        const QPoint& screenPosition) = 0;
    // A plain sticker with the picture.
    virtual void PinPicture(const QImage& picture, const QPoint& screenPosition) = 0;
};

} // namespace Ostrane::Services
