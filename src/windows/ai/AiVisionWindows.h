#pragma once

#include "services/ai/IAiVisionWindows.h"

namespace Ostrane::Windows {

// A new AI chat window per picture, shown in front. UI thread.
class AiVisionWindows final : public Services::IAiVisionWindows
{
public:
    void OpenAiVisionWindow(const QImage& image, const QString& prompt) override;
};

} // namespace Ostrane::Windows
