#include "core/cloudsync/CloudSnapshot.h"

namespace Ostrane::Core::CloudSync {

const QStringList& CloudSnapshot::SyncedFileNames()
{
    static const QStringList names{QStringLiteral("settings.ini"), QStringLiteral("actions.ini"),
                                   QStringLiteral("shortcuts.ini"), QStringLiteral("record_presets.ini")};
    return names;
}

QRecursiveMutex& CloudSnapshot::ConfigLock()
{
    static QRecursiveMutex lock;
    return lock;
}

} // namespace Ostrane::Core::CloudSync
