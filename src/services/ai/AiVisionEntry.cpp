#include "services/ai/AiVisionEntry.h"

#include "base/logging/AppLogger.h"
#include "services/ai/IAiVisionWindows.h"

namespace Ostrane::Services {
namespace {

std::shared_ptr<IAiVisionWindows>& Windows()
{
    static std::shared_ptr<IAiVisionWindows> windows;
    return windows;
}

std::shared_ptr<IAiPromptInputWindows>& PromptInput()
{
    static std::shared_ptr<IAiPromptInputWindows> promptInput;
    return promptInput;
}

} // namespace

void AiVisionEntry::SetWindows(std::shared_ptr<IAiVisionWindows> windows)
{
    Windows() = std::move(windows);
}

void AiVisionEntry::SetPromptInput(std::shared_ptr<IAiPromptInputWindows> promptInput)
{
    PromptInput() = std::move(promptInput);
}

QCoro::Task<AiPromptInputResult> AiVisionEntry::AskPromptAsync(QString initialPrompt)
{
    // Held for the wait: the application may set another meanwhile.
    const std::shared_ptr<IAiPromptInputWindows> promptInput = PromptInput();
    if (!promptInput) {
        Core::AppLogger::Warn(QStringLiteral("[AiVisionEntry] No AI prompt card is available"));
        co_return AiPromptInputResult{};
    }
    QCoro::Task<AiPromptInputResult> asking = promptInput->AskPromptAsync(std::move(initialPrompt));
    co_return co_await std::move(asking);
}

bool AiVisionEntry::Open(const QImage& image, const QString& prompt)
{
    if (!Windows()) {
        Core::AppLogger::Warn(QStringLiteral("[AiVisionEntry] No AI chat window is available"));
        return false;
    }
    Windows()->OpenAiVisionWindow(image, prompt);
    return true;
}

} // namespace Ostrane::Services
