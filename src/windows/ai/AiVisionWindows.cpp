#include "windows/ai/AiVisionWindows.h"

#include "windows/ai/AiVisionResultWindow.h"

namespace Ostrane::Windows {

void AiVisionWindows::OpenAiVisionWindow(const QImage& image, const QString& prompt)
{
    // Deletes itself when closed.
    auto* window = new AiVisionResultWindow;
    window->SetTargetImage(image, prompt);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace Ostrane::Windows
