#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

namespace Ostrane::Core::CloudSync {

// The configuration files that cloud sync carries, and the process-wide lock
// that every writer of them, every snapshot and every apply holds.
class CloudSnapshot
{
public:
    CloudSnapshot() = delete;

    // settings.ini, actions.ini, shortcuts.ini, record_presets.ini, in the
    // fixed order whose indexes name the transaction files.
    static const QStringList& SyncedFileNames();

    // Re-entrant. The configuration lock is always taken before the settings
    // lock, never the other way round.
    static QRecursiveMutex& ConfigLock();
};

} // namespace Ostrane::Core::CloudSync
