#pragma once

#include "services/ai/IAiPromptInputWindows.h"

#include <QCoroTask>

#include <QImage>
#include <QString>

#include <memory>

namespace Ostrane::Services {

class IAiVisionWindows;

// Where the capture flows hand a picture to the AI chat. UI thread.
class AiVisionEntry
{
public:
    AiVisionEntry() = delete;

    // The application sets the windows once at start-up.
    static void SetWindows(std::shared_ptr<IAiVisionWindows> windows);
    static void SetPromptInput(std::shared_ptr<IAiPromptInputWindows> promptInput);
    // The question for a request that starts with one; not confirmed when no
    // card can be shown.
    static QCoro::Task<AiPromptInputResult> AskPromptAsync(QString initialPrompt = {});
    // False when no windows are set.
    static bool Open(const QImage& image, const QString& prompt = {});
};

} // namespace Ostrane::Services
