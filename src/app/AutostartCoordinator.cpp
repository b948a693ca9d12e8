#include "app/AutostartCoordinator.h"

#include "app/StartupRegistry.h"
#include "core/settings/AppSettings.h"

#include <QMutex>
#include <QMutexLocker>

namespace Ostrane::App {
namespace {

QMutex& ApplyLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

bool AutostartCoordinator::Apply(const Core::AppSettings* settings)
{
    if (settings == nullptr)
        return false;
    QMutexLocker locker(&ApplyLock());
    return ApplyCore(*settings);
}

bool AutostartCoordinator::ApplyCore(const Core::AppSettings& settings)
{
    // No process is elevated on this desktop, so no admin autostart task
    // exists or is ever registered: the entry follows RunOnStartup alone.
    // With admin mode on as well, the start at login tries to elevate and
    // runs on with normal rights.
    return StartupRegistry::ApplyToKey(settings.RunOnStartup, StartupRegistry::AutostartFolder());
}

} // namespace Ostrane::App
