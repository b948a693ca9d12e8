#pragma once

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
    // False when no windows are set.
    static bool Open(const QImage& image, const QString& prompt = {});
};

} // namespace Ostrane::Services
