#include "app/sync/AutoSyncGate.h"

#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/settings/AppSettings.h"

#include <QMutexLocker>

namespace Ostrane::App {

using Core::CloudSync::CloudConfigTransaction;
using Core::CloudSync::CloudSnapshot;

bool AutoSyncGate::CanApplyNow(const State& state)
{
    if (state.SettingsWindowOpen || state.CaptureRunning)
        return false;
    return !state.RecordingRunning && state.RunningScripts == 0;
}

bool AutoSyncGate::MayApply(const State& state, bool allowWhileSettingsOpen)
{
    if (state.Exiting || state.CaptureRunning || state.RecordingRunning || state.RunningScripts >= 1)
        return false;
    if (state.SettingsWindowOpen)
        return allowWhileSettingsOpen && !state.ManualCloudTransfer;
    return true;
}

void AutoSyncGate::ApplyUnderLock(const QString& settingsDirectory, const CloudSnapshot& snapshot,
                                  const QString& expectedLocalHash, bool includeSecrets)
{
    QMutexLocker locker(&CloudSnapshot::ConfigLock());
    if (CloudSnapshot::Capture(settingsDirectory, includeSecrets).Hash() != expectedLocalHash)
        throw Core::CloudSync::CloudIoError(LocalChangedError.toStdString());
    // The transaction compares in the snapshot's own secrets mode.
    const QString replaced = CloudSnapshot::Capture(settingsDirectory, snapshot.IncludeSecrets()).Hash();
    CloudConfigTransaction::Apply(settingsDirectory, snapshot, replaced);
    Core::AppSettings::ReloadInPlace();
}

} // namespace Ostrane::App
