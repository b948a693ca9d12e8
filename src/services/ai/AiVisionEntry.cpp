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

} // namespace

void AiVisionEntry::SetWindows(std::shared_ptr<IAiVisionWindows> windows)
{
    Windows() = std::move(windows);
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
