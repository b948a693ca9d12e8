#pragma once

#include <QString>

#include <optional>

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

    // deps/<componentId>/<fileName> under the settings folder when that file
    // exists; none otherwise, and for names that would leave that folder.
    static std::optional<QString> FilePath(const QString& componentId, const QString& fileName);

    // Whether the component ("ocr", "matting", "ffmpeg") has its folder
    // under deps/ with files in it.
    static bool IsReady(const QString& componentId);
};

} // namespace Ostrane::Core
