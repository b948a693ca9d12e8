#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace Ostrane::Core::CloudSync {

class CloudSnapshot;

// The one way a configuration file reaches the disk (a complete temporary
// file beside the target, flushed, then renamed over it), and the recovery of
// an apply that was interrupted while it replaced the synced files.
// Failures throw std::system_error with the path in the message.
class CloudConfigTransaction
{
public:
    CloudConfigTransaction() = delete;

    // Creates missing folders, writes the text as UTF-8 without BOM to
    // path + ".new", then replaces path with it. Takes no lock.
    static void AtomicWrite(const QString& path, const QString& text);
    static void AtomicWriteBytes(const QString& path, const QByteArray& bytes);
    // As AtomicWrite, but the file is owner-only (0600) afterwards, whatever
    // mode it had: for files that hold secrets.
    static void AtomicWritePrivate(const QString& path, const QString& text);
    static void AtomicWritePrivateBytes(const QString& path, const QByteArray& bytes);

    // Moves a finished temporary file onto the target; a transient failure is
    // retried six times, waiting (n + 1) x 10 ms before attempt n + 2.
    static void ReplaceFile(const QString& sourcePath, const QString& targetPath);

    // <settings folder>/cloud-sync/apply-transaction
    static QString TransactionPath(const QString& settingsDirectory);

    // When the "pending" marker exists, puts every synced file back from its
    // ".before" copy (deleting files that did not exist before) and removes
    // the marker; otherwise does nothing. Holds the configuration lock.
    static void Recover(const QString& settingsDirectory);

    // Installs the snapshot, merged with this device's own settings and
    // secrets (CloudSnapshot::MergeLocal), as the four synced files, all
    // under the configuration lock: refused with CloudIoError (nothing
    // written) when the local files no longer hash to expectedLocalHash;
    // every old file kept as index ".before", the new text as index ".after"
    // and the marker "pending" written before the first live file is
    // replaced through its ".sync" copy, so that a failure or crash rolls
    // back (Recover). progress gets each file's index once it is in place.
    // The cloud-sync folders are owner-only, their files 0600.
    static void Apply(const QString& settingsDirectory, const CloudSnapshot& snapshot, const QString& expectedLocalHash,
                      const std::function<void(int index)>& progress = {});

    // Waits between retries; tests replace it to count instead of sleep.
    using SleepFunction = std::function<void(std::chrono::milliseconds)>;
    static void SetSleepForTesting(SleepFunction sleep);
    // Called before each replace attempt with the attempt's number from 0:
    // a non-zero errno makes that attempt fail with it. Tests only.
    using FailureFunction = std::function<int(int attempt)>;
    static void SetReplaceFailureForTesting(FailureFunction failure);
};

} // namespace Ostrane::Core::CloudSync
