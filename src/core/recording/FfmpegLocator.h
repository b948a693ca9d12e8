#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace Ostrane::Core {

// Where is a working ffmpeg? The answer comes from the component folder and
// is cached with the file's modification time, so that a recording, an
// export or the preview player start no probe process when nothing changed.
// Any thread may ask.
class FfmpegLocator
{
public:
    static constexpr int VersionProbeLimitMs = 4000;

    FfmpegLocator() = delete;

    // The configured path (the RecFfmpegPath setting) is only the cache key:
    // the search always asks the component manager.
    static std::optional<QString> TryFind(const QString& configuredPath);

    // TryFind on a pool task, then the desktop-duplication outputs of what it
    // found, so that the first recording starts quickly.
    static QFuture<void> WarmUp(const QString& configuredPath);

    // Forgets the cached answer and the output list (the component changed).
    static void Invalidate();

    // The component's ffmpeg when it runs; no cache.
    static std::optional<QString> Search();
    // The file exists and "-hide_banner -version" exits within the limit.
    static bool IsReady(const QString& path);
    // The cached file still exists with the modification time it had.
    static bool IsCachedFresh();
};

} // namespace Ostrane::Core
