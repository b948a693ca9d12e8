#include "windows/ai/AiPromptInputWindows.h"

#include "platform/native/NativeMethods.h"
#include "windows/ai/AiPromptInputWindow.h"
#include "windows/capture/OverlayCompletion.h"

#include <QPointer>

namespace Ostrane::Windows {

QCoro::Task<Services::AiPromptInputResult> AiPromptInputWindows::AskPromptAsync(QString initialPrompt)
{
    // Deletes itself when closed.
    const QPointer<AiPromptInputWindow> card = new AiPromptInputWindow(initialPrompt);
    Services::AiPromptInputResult result;
    OverlayCompletion closed;
    QObject::connect(card, &AiPromptInputWindow::Closed, &closed, [&closed, &result, card] {
        if (card) {
            result.IsConfirmed = card->IsConfirmed();
            result.PromptText = card->PromptText();
        }
        closed.Complete();
    });
    // A card deleted without closing ends as cancelled.
    QObject::connect(card, &QObject::destroyed, &closed, [&closed] { closed.Complete(); });
    card->show();
    card->raise();
    card->activateWindow();
    Platform::NativeMethods::SetForegroundWindow(static_cast<Platform::NativeHandle>(card->winId()));
    QCoro::Task<void> waiting = closed.Wait();
    co_await std::move(waiting);
    co_return result;
}

} // namespace Ostrane::Windows
