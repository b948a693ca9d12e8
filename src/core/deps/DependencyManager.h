#pragma once

#include "base/util/UtcTimestamp.h"
#include "core/deps/DepManifest.h"
#include "core/deps/DepPackageDownload.h"
#include "core/deps/DepSnapshot.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Ostrane::Core {

class DependencyEvents;

// The process-wide owner of the downloadable components ("ocr", "matting",
// "ffmpeg"): the current manifest and lock table, one state per component,
// one download at a time. Every operation may be called from any thread.
class DependencyManager
{
public:
    DependencyManager() = delete;

    static constexpr qint64 FreeSpaceMargin = 64LL * 1024 * 1024;
    static constexpr int ShortReasonLength = 80;

    struct Limits
    {
        std::chrono::milliseconds ManifestTimeout = std::chrono::seconds(10);
        std::chrono::seconds ManifestFreshFor = std::chrono::seconds(600);
        DepPackageDownload::Limits Download;
    };

    using Clock = std::function<UtcTimestamp()>;
    // Bytes available to the user on the drive of that folder; none when the
    // drive cannot tell.
    using FreeSpaceProbe = std::function<std::optional<qint64>(const QString& folder)>;

    struct UninstallResult
    {
        // The failures joined with "；"; empty when every path went.
        QString Error;
        qint64 FreedBytes = 0;
    };

    // Once per process, on the worker: adopts the component files of older
    // folders, and without any manifest takes the one of the packages the
    // machine was set up with and imports them. Later calls return the same
    // future. Never throws.
    static QFuture<void> StartAdoption();
    // Moves matching files of the id's legacy folders into its package folder
    // and records it ("adoption"); whether it is recorded.
    static QCoro::Task<bool> AdoptPackageAsync(DepPackageDef package);
    // settings folder + id, whether it exists or not; none for other ids.
    static QStringList LegacyDirsFor(const QString& id);
    // Installs the package whose ZIP hash matches this file; empty on
    // success, otherwise the message to show. The ZIP stays. Never throws.
    static QCoro::Task<QString> ImportPackageAsync(QString zipPath);
    // Removes every trace of the component and says how much it freed.
    static QCoro::Task<UninstallResult> UninstallAsync(QString id);
    // Its package folders, ZIP and partial download, legacy folders: those
    // that exist.
    static QStringList UninstallPaths(const QString& id);
    static qint64 UninstallBytes(const QString& id);
    // DirBytes for a folder, else SafeLen.
    static qint64 PathBytes(const QString& path);
    // The file's length; 0 when it cannot be read.
    static qint64 SafeLen(const QString& path);

    static DepSnapshot Get(const QString& id);
    // The installed version, whatever a run is doing now.
    static bool IsReady(const QString& id);
    // The package's file when the component is ready and the file exists.
    static std::optional<QString> FilePath(const QString& id, const QString& fileName);
    // The manifest in memory, loaded from the cache the first time; refreshes
    // every component's state from the disk.
    static std::shared_ptr<const DepManifest> CurrentManifest();

    // Fetches deps.json unless a manifest fetched less than ten minutes ago
    // is there; whether a usable manifest is present afterwards. Never throws.
    static QCoro::Task<bool> RefreshManifestAsync(bool force);
    // True when ready; otherwise joins or starts the component's run. The
    // starter's token cancels the run, a joiner's only its own wait. Throws
    // InvalidOperationError at once for an id the loaded manifest lacks.
    static QCoro::Task<bool> EnsureReadyAsync(const QString& id, std::stop_token cancel = {});
    // Downloads the package again even when installed.
    static QCoro::Task<bool> RedownloadAsync(const QString& id, std::stop_token cancel = {});
    static void Cancel(const QString& id);

    // Changed and ProgressTick.
    static DependencyEvents* Events();

    // The size of the files below the folder, at any depth, leaving out those
    // below a folder of that name.
    static qint64 DirBytes(const QString& folder, const QString& excludeSegment = {});
    // "1.5 MB".
    static QString FormatMb(qint64 bytes);
    // The short reason of an unexpected failure of a run.
    static QString ShortOuter(const std::exception_ptr& error);

    // Forgets the manifest, lock table, states and adoption so that the next
    // call reads the disk again; runs must have ended.
    static void ResetForTesting();
    static void SetClockForTesting(Clock clock);
    static void SetLimitsForTesting(const Limits& limits);
    static void SetFreeSpaceForTesting(FreeSpaceProbe probe);
};

} // namespace Ostrane::Core
