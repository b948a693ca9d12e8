#pragma once

#include <QCoroTask>

#include <QString>

namespace Ostrane::Services {

// How an AI prompt card ended.
struct AiPromptInputResult
{
    bool IsConfirmed = false;
    // The question as sent, trimmed (may be empty); null unless confirmed.
    QString PromptText;
};

// Asks for the question of an AI request on a prompt card near the pointer.
// The model the user picks there is in the settings afterwards. UI thread.
class IAiPromptInputWindows
{
public:
    virtual ~IAiPromptInputWindows() = default;

    // Shows a new card in front and ends when it has closed; a card that goes
    // away without closing counts as cancelled.
    virtual QCoro::Task<AiPromptInputResult> AskPromptAsync(QString initialPrompt) = 0;
};

} // namespace Ostrane::Services
