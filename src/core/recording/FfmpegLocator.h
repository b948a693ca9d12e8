#pragma once

#include <QString>

namespace Ostrane::Core {

// Finds the external video encoder the fallback recording engine runs.
class FfmpegLocator
{
public:
    FfmpegLocator() = delete;

    // Starts looking on a pool task: the configured path when it names an
    // executable file, else "ffmpeg" on PATH. The outcome is logged.
    static void WarmUp(const QString& configuredPath);

    // Blocking form of the same search; empty when nothing was found.
    static QString Locate(const QString& configuredPath);
};

} // namespace Ostrane::Core
