#pragma once

#include "core/translation/TranslationResults.h"

#include <QCoroTask>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace Ostrane::Platform {
class MouseActionGesture;
}

namespace Ostrane::Services {

// A toast that stays while a workflow step works; closes when destroyed.
class IPendingNotice
{
public:
    virtual ~IPendingNotice() = default;
};

// The finished, cropped picture of a workflow capture and where it was.
struct WorkflowCapture
{
    QImage Image;
    // Virtual-screen pixels.
    QRect Region;
};

// What a workflow run reaches outside the services: the application's
// captures and text stickers, and the windows results end in. UI thread.
class IActionWorkflowHost
{
public:
    using Gesture = std::shared_ptr<Platform::MouseActionGesture>;

    virtual ~IActionWorkflowHost() = default;

    // A "Workflow" capture; none when it was cancelled or gave no picture.
    virtual QCoro::Task<std::optional<WorkflowCapture>> CaptureImageAsync(Gesture gesture) = 0;
    // The application's text sticker.
    virtual void PinText(const QString& text) = 0;
    // A new sticker, linked to the history entry, its top-left at the point
    // when given; shown, raised and focused.
    virtual void PinImage(const QImage& image, const std::optional<QString>& historyId,
                          const std::optional<QPoint>& topLeft) = 0;
    // The text recognition window with the text.
    virtual void ShowText(const QString& text, const QImage& image) = 0;
    // The translation result window for a finished translation.
    virtual void ShowTranslation(const Core::TranslationResult& result) = 0;
    virtual void ShowToast(const QString& text) = 0;
    virtual std::unique_ptr<IPendingNotice> ShowPendingNotice(const QString& text) = 0;
};

} // namespace Ostrane::Services
