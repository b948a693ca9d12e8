#include "core/recording/FfmpegLocator.h"

#include "base/logging/AppLogger.h"
#include "core/deps/DependencyManager.h"
#include "core/recording/FfmpegProcess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace Ostrane::Core {
namespace {

// The three values are replaced together under the lock; the search runs
// outside it, so two callers may both search and the later store wins.
struct LocatorCache
{
    std::mutex Lock;
    std::optional<QString> CachedPath;
    QString CachedKey;
    QDateTime CachedWriteTime; // invalid when reading it failed
};

LocatorCache& TheCache()
{
    static LocatorCache cache;
    return cache;
}

QDateTime WriteTimeUtc(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toUTC();
}

// One stat: a cache hit costs no more.
bool IsFresh(const std::optional<QString>& path, const QDateTime& writeTime)
{
    if (!path)
        return false;
    const QFileInfo file(*path);
    if (!file.isFile())
        return false;
    const QDateTime current = file.fileTime(QFileDevice::FileModificationTime).toUTC();
    return current.isValid() && current == writeTime;
}

} // namespace

std::optional<QString> FfmpegLocator::TryFind(const QString& configuredPath)
{
    const QString& key = configuredPath;
    LocatorCache& cache = TheCache();
    {
        const std::lock_guard locker(cache.Lock);
        if (key == cache.CachedKey && IsFresh(cache.CachedPath, cache.CachedWriteTime))
            return cache.CachedPath;
    }
    const std::optional<QString> found = Search();
    const std::lock_guard locker(cache.Lock);
    cache.CachedKey = key;
    if (found && QFileInfo(*found).isFile()) {
        cache.CachedPath = found;
        cache.CachedWriteTime = WriteTimeUtc(*found);
    } else {
        cache.CachedPath.reset();
        cache.CachedWriteTime = {};
    }
    return found;
}

QFuture<void> FfmpegLocator::WarmUp(const QString& configuredPath)
{
    return QtConcurrent::run([configuredPath] {
        const std::optional<QString> path = TryFind(configuredPath);
        if (!path) {
            AppLogger::Info(QStringLiteral("FfmpegLocator.WarmUp: 未找到 FFmpeg"));
            return;
        }
        AppLogger::Debug(QStringLiteral("FfmpegLocator.WarmUp: FFmpeg=") + *path);
        FfmpegProcess::DdaOutputs(*path, false);
    });
}

void FfmpegLocator::Invalidate()
{
    {
        LocatorCache& cache = TheCache();
        const std::lock_guard locker(cache.Lock);
        cache.CachedPath.reset();
        cache.CachedKey.clear();
    }
    FfmpegProcess::InvalidateDdaCache();
}

std::optional<QString> FfmpegLocator::Search()
{
    const std::optional<QString> path = DependencyManager::FilePath(QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg"));
    if (path && IsReady(*path))
        return path;
    return std::nullopt;
}

bool FfmpegLocator::IsReady(const QString& path)
{
    try {
        if (!QFileInfo(path).isFile())
            return false;
        Platform::ProcessArguments arguments;
        arguments.Add({QStringLiteral("-hide_banner"), QStringLiteral("-version")});
        QString output;
        return FfmpegProcess::RunProbe(path, arguments, output, VersionProbeLimitMs);
    } catch (...) {
        return false;
    }
}

bool FfmpegLocator::IsCachedFresh()
{
    LocatorCache& cache = TheCache();
    const std::lock_guard locker(cache.Lock);
    return IsFresh(cache.CachedPath, cache.CachedWriteTime);
}

} // namespace Ostrane::Core
