#pragma once

#include <QString>

namespace Ostrane::Core {

// The downloadable components (models, encoder, native helpers).
class DependencyManager
{
public:
    DependencyManager() = delete;

    // Starts adopting component folders of earlier versions on a worker
    // task. This build knows no earlier folder layout, so there is nothing
    // to adopt.
    static void StartAdoption();

    // Whether the component ("ocr", "matting", "ffmpeg") is installed
    // completely. This build installs no component, so none is ready.
    static bool IsReady(const QString& componentId);
};

} // namespace Ostrane::Core
