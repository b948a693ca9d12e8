#pragma once

#include "services/ai/IAiPromptInputWindows.h"

namespace Ostrane::Windows {

// A new prompt card per question, shown in front and awaited until it closes.
// UI thread.
class AiPromptInputWindows final : public Services::IAiPromptInputWindows
{
public:
    QCoro::Task<Services::AiPromptInputResult> AskPromptAsync(QString initialPrompt) override;
};

} // namespace Ostrane::Windows
