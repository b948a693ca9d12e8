#pragma once

#include "services/actions/IActionWorkflowHost.h"

namespace Ostrane::Windows {

// The windows a workflow run ends in: stickers, the recognition and
// translation windows and the top toasts. The application adds captures and
// text stickers. UI thread.
class ActionWorkflowWindows : public Services::IActionWorkflowHost
{
public:
    void PinImage(const QImage& image, const std::optional<QString>& historyId,
                  const std::optional<QPoint>& topLeft) override;
    void ShowText(const QString& text, const QImage& image) override;
    void ShowTranslation(const Core::TranslationResult& result) override;
    void ShowToast(const QString& text) override;
    std::unique_ptr<Services::IPendingNotice> ShowPendingNotice(const QString& text) override;
};

} // namespace Ostrane::Windows
