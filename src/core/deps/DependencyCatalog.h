#pragma once

#include "base/util/UtcTimestamp.h"
#include "core/deps/DepLockEntry.h"
#include "core/deps/DepManifest.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Ostrane::Core {

// Where components live on disk, the cached manifest and the lock file, and
// the one test of an installed component. Keeps no state; every call reads or
// writes the disk.
class DependencyCatalog
{
public:
    DependencyCatalog() = delete;

    // deps under the settings folder.
    static QString ComponentsRoot();
    static QString ManifestCachePath();
    static QString LockPath();
    static QString DownloadDir();
    static QString PackageDir(const DepPackageDef& package);
    // The packages a machine was set up with, beside their deps.json:
    // TAMRIX_COMPONENTS_DIR, else the user's cache folder, + "packages".
    static QString OfflinePackagesDir();

    // Null when the cache is missing, unreadable or rejected.
    static std::shared_ptr<const DepManifest> LoadCachedManifest();
    // Throws std::system_error.
    static void SaveManifestCache(const QByteArray& text);

    // What the lock file holds; as much as could be read of a damaged one.
    static DepLockTable LoadLock();
    // Records the package as installed now; throws std::system_error.
    static void WriteLock(const QString& id, const DepPackageDef& package, const QString& source);
    // Writes only when there was an entry; throws std::system_error.
    static void RemoveLock(const QString& id);
    // The file's bytes for that table.
    static QByteArray LockFileBytes(const DepLockTable& table, UtcTimestamp updatedAt);

    // The lock names the manifest's version (exactly) and ZIP hash (ignoring
    // case), and every file is there with its size.
    static bool IsReady(const DepLockTable& table, const DepPackageDef& package);
    static bool AllFilesPresentWithSize(const DepPackageDef& package);
    // Hashes every byte: worker threads only.
    static bool VerifyFilesByHash(const DepPackageDef& package);
    // 64 lower-case hex digits; empty when the file cannot be read.
    static QString Sha256File(const QString& path);
};

} // namespace Ostrane::Core
