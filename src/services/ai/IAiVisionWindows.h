#pragma once

#include <QImage>
#include <QString>

namespace Ostrane::Services {

// Opens the AI chat about a picture. UI thread.
class IAiVisionWindows
{
public:
    virtual ~IAiVisionWindows() = default;

    // A new chat window that asks about its own copy of the image at once;
    // a blank prompt asks the default question. The caller may drop the
    // image as soon as this returns.
    virtual void OpenAiVisionWindow(const QImage& image, const QString& prompt) = 0;
};

} // namespace Ostrane::Services
