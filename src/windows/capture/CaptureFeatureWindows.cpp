#include "windows/capture/CaptureFeatureWindows.h"

#include "services/capture/CaptureFeatureFlows.h"
#include "windows/ocr/OcrResultToastWindow.h"
#include "windows/ocr/OcrWindow.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerTranslateController.h"
#include "windows/sticker/StickerWindow.h"

#include <QPointer>

namespace Ostrane::Windows {

namespace {

StickerWindow* OpenSticker(const QImage& picture, const QPoint& screenPosition)
{
    auto* sticker = new StickerWindow(picture);
    sticker->SetStickerScreenPosition(screenPosition);
    sticker->show();
    sticker->raise();
    sticker->activateWindow();
    StickerFocusManager::SetFocus(sticker);
    return sticker;
}

class TranslatingSticker final : public Services::ITranslatingSticker
{
public:
    explicit TranslatingSticker(StickerWindow* sticker)
        : m_sticker(sticker)
    {}

    bool IsOpen() const override { return m_sticker && !m_sticker->IsClosingOrClosed(); }

    bool TryTakeGate() override
    {
        int free = 0;
        return m_sticker && m_sticker->TranslateBusy().compare_exchange_strong(free, 1);
    }

    void HideTranslatingOverlay() override
    {
        if (!IsOpen())
            return;
        m_sticker->HideTranslatingOverlay();
        m_sticker->Translation().EndTranslate();
    }

    void ShowTranslation(const QImage& source, const QImage& translated) override
    {
        if (!IsOpen())
            return;
        m_sticker->Translation().SetTranslationImages(source, translated);
        m_sticker->ReplaceImage(translated.copy(), m_sticker->IsTransparentImage());
        HideTranslatingOverlay();
    }

private:
    QPointer<StickerWindow> m_sticker;
};

} // namespace

void CaptureFeatureWindows::ShowTopToast(const QString& text)
{
    StickerToastWindow::ShowAtTopCore(text, true);
}

void CaptureFeatureWindows::ShowPendingToast(const QString& text)
{
    StickerToastWindow::ShowPendingAtTop(text);
}

void CaptureFeatureWindows::ClosePendingToast()
{
    if (StickerToastWindow* pending = StickerToastWindow::PendingToast())
        pending->close();
}

void CaptureFeatureWindows::ShowOcrWindow(const Core::Capture::OcrResultData& result, const QImage& picture,
                                          double seconds)
{
    OcrWindow::ShowResult(result, picture, seconds);
}

void CaptureFeatureWindows::ShowOcrToast(const Core::Capture::OcrResultData& result, const QImage& picture,
                                         double seconds)
{
    OcrResultToastWindow::Show(result, picture, seconds);
}

std::shared_ptr<Services::ITranslatingSticker>
CaptureFeatureWindows::OpenTranslatingSticker(const QImage& picture, const QPoint& screenPosition)
{
    StickerWindow* sticker = OpenSticker(picture, screenPosition);
    sticker->ShowTranslatingOverlay(Services::CaptureFeatureFlows::TranslatingText);
    return std::make_shared<TranslatingSticker>(sticker);
}

void CaptureFeatureWindows::PinPicture(const QImage& picture, const QPoint& screenPosition)
{
    OpenSticker(picture, screenPosition);
}

} // namespace Ostrane::Windows
