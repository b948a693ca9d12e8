#include "windows/ai/AiPromptPaste.h"

#include "base/logging/AppLogger.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/ai/AiPromptBoxText.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QKeyEvent>
#include <QPointer>

namespace Ostrane::Windows {

using Core::AppLogger;

bool AiPromptPaste::IsPasteGesture(const QKeyEvent* event)
{
    if (event == nullptr)
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return (event->key() == Qt::Key_V && (modifiers & Qt::ControlModifier)) ||
           (event->key() == Qt::Key_Insert && (modifiers & Qt::ShiftModifier));
}

QCoro::Task<void> AiPromptPaste::PasteWithFeedbackAsync(QWidget* box)
{
    if (box == nullptr)
        co_return;
    const QPointer<QWidget> target(box);
    std::optional<QString> text;
    try {
        text = Core::ClipboardService::TryGetText();
    } catch (const std::exception& error) {
        // Told like an empty clipboard: the user only sees that nothing came.
        AppLogger::Warn(QStringLiteral("AiPromptPaste: 读取剪贴板异常：") + QString::fromUtf8(error.what()));
        text.reset();
    }
    if (!text || text->isEmpty()) {
        AppLogger::Warn(QStringLiteral("AiPromptPaste: 剪贴板中没有纯文本（或读取失败），粘贴无内容"));
        StickerToastWindow::ShowAtTopCore(QStringLiteral("剪贴板里没有可粘贴的文字"), true);
        co_return;
    }
    if (target)
        AiPromptBoxText::Insert(target, *text);
}

} // namespace Ostrane::Windows
