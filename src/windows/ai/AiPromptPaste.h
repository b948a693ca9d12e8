#pragma once

#include <QCoroTask>

class QKeyEvent;
class QWidget;

namespace Ostrane::Windows {

// Pasting into an AI prompt box with feedback when there is nothing to paste.
class AiPromptPaste
{
public:
    AiPromptPaste() = delete;

    // Ctrl+V or Shift+Insert.
    static bool IsPasteGesture(const QKeyEvent* event);
    // Pastes the clipboard's text at the caret of a prompt box
    // (AiPromptBoxText); without text a warning and a toast. Never fails. UI
    // thread.
    static QCoro::Task<void> PasteWithFeedbackAsync(QWidget* box);
};

} // namespace Ostrane::Windows
