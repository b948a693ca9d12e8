#pragma once

#include "base/util/UtcTimestamp.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/CloudSyncChoice.h"
#include "core/cloudsync/CloudSyncClock.h"
#include "core/cloudsync/CloudSyncEngine.h"
#include "core/cloudsync/CloudSyncHistory.h"
#include "core/cloudsync/CloudSyncReport.h"
#include "core/cloudsync/ICloudRevisionTransport.h"
#include "platform/network/NetworkAvailability.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Ostrane::Platform {
class FolderChangeWatcher;
}

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Core::CloudSync {

class GoogleDriveSyncService;

// The program's one automatic configuration sync, made by the shell when the
// UI is ready and disposed at exit. It watches the four synced files and the
// network, decides on a 2 s tick when a run is due (after start, once edits
// have settled, every 5 minutes, after failures with back-off, and when a
// staged cloud version may be applied), runs the sync engine with the
// configured provider's transport and publishes each outcome through
// Changed. UI thread; Changed is raised there, synchronously.
class CloudAutoSyncService : public QObject
{
    Q_OBJECT

public:
    using CanApplyNow = std::function<bool()>;
    using ApplyConfiguration = CloudSyncEngine::ApplyRemote;

    // What the shell leaves at its default and tests replace.
    struct Environment
    {
        QString SettingsDirectory;                              // AppSettings' when empty
        std::shared_ptr<CloudSyncClock> Clock;                  // the system's when none
        std::unique_ptr<Platform::NetworkAvailability> Network; // the system's when none
        // The limit of each WebDAV request; CloudHttp's default when none.
        std::optional<std::chrono::milliseconds> RequestTimeout;
    };

    CloudAutoSyncService(CanApplyNow canApplyNow, ApplyConfiguration applyConfiguration, Environment environment = {});
    ~CloudAutoSyncService() override;

    const CloudSyncReport& Report() const { return m_report; }

    // A check at the next tick; lifts the reconnect hold. Nothing once disposed.
    void RequestCheck();
    // One run now, with the user's choice when given. Does nothing while a
    // run is going, once disposed, without provider, or without a choice
    // while automatic sync is off. Failures end in the report.
    QCoro::Task<void> SynchronizeAsync(std::optional<CloudSyncChoice> choice = std::nullopt);
    QCoro::Task<CloudSyncHistory> ReadHistoryAsync(std::stop_token cancel = {});
    std::optional<UtcTimestamp> GetLastSuccess() const;
    void Dispose();
    bool IsDisposed() const { return m_lifetime.stop_requested(); }

    // The Google Drive transport for "gdrive", taking its tokens from the
    // sign-in service (none: only its Scope is of use); the WebDAV one for
    // any other provider. Throws std::invalid_argument for a bad WebDAV
    // address, CloudTransportException for a Google account without e-mail.
    static std::unique_ptr<ICloudRevisionTransport>
    CreateTransport(const AppSettings& settings, std::shared_ptr<GoogleDriveSyncService> signIn = nullptr,
                    std::optional<std::chrono::milliseconds> requestTimeout = std::nullopt);
    // Digest of the settings that name the sync target and its scope.
    static QString SettingsStamp(const AppSettings& settings);

    const CloudSyncEngine& Engine() const { return *m_engine; }
    // A check was asked for and no tick has looked yet.
    bool CheckDue() const { return m_dirty.load() != 0; }
    const CanApplyNow& CanApply() const { return m_canApplyNow; }

signals:
    void Changed(const Ostrane::Core::CloudSync::CloudSyncReport& report);

private:
    QCoro::Task<void> TickAsync();
    void OnFileChanged(const QString& fileName);
    void OnNetworkAvailable();
    void Publish(CloudSyncReport report);
    void Failure(std::exception_ptr error, std::optional<double> seconds);
    CloudSyncEngine::CaptureLocal LocalSource() const;

    QString m_settingsDirectory;
    std::shared_ptr<CloudSyncEngine> m_engine;
    CanApplyNow m_canApplyNow;
    ApplyConfiguration m_applyConfiguration;
    std::shared_ptr<CloudSyncClock> m_clock;
    std::unique_ptr<Platform::FolderChangeWatcher> m_watcher;
    std::unique_ptr<Platform::NetworkAvailability> m_network;
    std::optional<std::chrono::milliseconds> m_requestTimeout;
    std::stop_source m_lifetime;
    QString m_lastStamp;
    QString m_lastLocalHash;
    CloudSyncReport m_report{CloudSyncState::Disabled, QStringLiteral("自动同步已关闭。"), std::nullopt, std::nullopt,
                             QString()};
    // A synced file may have changed since the last look.
    std::atomic_int m_dirty{1};
    int m_failureCount = 0;
    bool m_busy = false;
    bool m_needsReconnect = false;
    UtcTimestamp m_dueAt;
    UtcTimestamp m_lastTickAt;
    std::optional<UtcTimestamp> m_firstPendingAt;
    std::optional<UtcTimestamp> m_lastPendingAt;
};

} // namespace Ostrane::Core::CloudSync
