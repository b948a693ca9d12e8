#include "windows/actions/ActionWorkflowWindows.h"

#include "core/settings/AppSettings.h"
#include "windows/ocr/OcrWindow.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QPointer>

namespace Ostrane::Windows {

namespace {

class PendingToast final : public Services::IPendingNotice
{
public:
    explicit PendingToast(StickerToastWindow* toast)
        : m_toast(toast)
    {}

    ~PendingToast() override
    {
        if (m_toast)
            m_toast->close();
    }

    PendingToast(const PendingToast&) = delete;
    PendingToast& operator=(const PendingToast&) = delete;

private:
    QPointer<StickerToastWindow> m_toast;
};

} // namespace

void ActionWorkflowWindows::PinImage(const QImage& image, const std::optional<QString>& historyId,
                                     const std::optional<QPoint>& topLeft)
{
    auto* sticker = new StickerWindow(image);
    if (historyId)
        sticker->SetHistoryId(*historyId);
    if (topLeft)
        sticker->SetStickerScreenPosition(*topLeft);
    sticker->show();
    sticker->raise();
    sticker->activateWindow();
    StickerFocusManager::SetFocus(sticker);
}

void ActionWorkflowWindows::ShowText(const QString& text, const QImage& image)
{
    OcrWindow::ShowResult(Core::Capture::OcrResultData{text, {}, std::nullopt}, image, 0);
}

void ActionWorkflowWindows::ShowTranslation(const Core::TranslationResult& result)
{
    std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
    if (!settings)
        settings = std::make_shared<Core::AppSettings>();
    TranslationResultWindow* window = TranslationResultWindow::FromResult(result, *settings);
    window->show();
    window->raise();
    window->activateWindow();
}

void ActionWorkflowWindows::ShowToast(const QString& text)
{
    StickerToastWindow::ShowAtTop(text);
}

std::unique_ptr<Services::IPendingNotice> ActionWorkflowWindows::ShowPendingNotice(const QString& text)
{
    return std::make_unique<PendingToast>(StickerToastWindow::ShowPendingAtTop(text));
}

} // namespace Ostrane::Windows
