#pragma once

#include "services/capture/ICaptureFeatureWindows.h"

namespace Ostrane::Windows {

// The recognition window and toast, the top toasts and the translating
// sticker of the overlay's feature flows. UI thread.
class CaptureFeatureWindows final : public Services::ICaptureFeatureWindows
{
public:
    void ShowTopToast(const QString& text) override;
    void ShowPendingToast(const QString& text) override;
    void ClosePendingToast() override;
    void ShowOcrWindow(const Core::Capture::OcrResultData& result, const QImage& picture, double seconds) override;
    void ShowOcrToast(const Core::Capture::OcrResultData& result, const QImage& picture, double seconds) override;
    std::shared_ptr<Services::ITranslatingSticker> OpenTranslatingSticker(const QImage& picture,
                                                                          const QPoint& screenPosition) override;
    void PinPicture(const QImage& picture, const QPoint& screenPosition) override;
};

} // namespace Ostrane::Windows
