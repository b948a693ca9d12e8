#pragma once

#include <QString>

namespace Ostrane::Core::CloudSync {
class CloudSnapshot;
}

namespace Ostrane::App {

// When automatic configuration sync may replace the configuration files, and
// the replacement itself: never while the program ends, a capture, a
// recording or a script runs, and with the settings window open only when
// the user chose the version and no manual transfer runs there.
class AutoSyncGate
{
public:
    static inline const QString LocalChangedError = QStringLiteral("本机配置已变化，云端配置尚未应用。");

    struct State
    {
        bool Exiting = false;
        bool CaptureRunning = false;
        bool RecordingRunning = false;
        int RunningScripts = 0;
        bool SettingsWindowOpen = false;
        bool ManualCloudTransfer = false;
    };

    AutoSyncGate() = delete;

    // Whether an apply could run now (the service asks before it syncs).
    static bool CanApplyNow(const State& state);
    // Whether this apply may go on; allowWhileSettingsOpen: the user chose it.
    static bool MayApply(const State& state, bool allowWhileSettingsOpen);

    // Under the configuration lock: the local files must still hash to
    // expectedLocalHash (captured with includeSecrets), else
    // CloudIoError(LocalChangedError) and nothing is written; then the
    // snapshot is applied and the settings are reloaded in place.
    static void ApplyUnderLock(const QString& settingsDirectory, const Core::CloudSync::CloudSnapshot& snapshot,
                               const QString& expectedLocalHash, bool includeSecrets);
};

} // namespace Ostrane::App
