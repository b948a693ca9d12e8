#pragma once

#include "base/util/UtcTimestamp.h"
#include "core/cloudsync/CloudRevision.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/CloudSyncChoice.h"
#include "core/cloudsync/CloudSyncHistory.h"
#include "core/cloudsync/CloudSyncReport.h"
#include "core/cloudsync/ICloudRevisionTransport.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace Ostrane::Core::CloudSync {

// Decides in one run what configuration sync does for this device and one
// cloud target: nothing, publish the local configuration, apply the cloud's,
// or stop with a conflict and offer the competing versions. It never writes
// the configuration files itself; applying goes through the shell's
// callback. Between runs it keeps only its files: the device id, and per
// target a baseline, a revision cache and conflict copies (the last two
// protected for the user, as they may hold secrets). Runs and history reads
// hold the cloud operation semaphore; continuations stay on the caller's
// thread.
class CloudSyncEngine
{
public:
    using CaptureLocal = std::function<CloudSnapshot()>;
    // (cloud snapshot, expected local hash, chosen by the user) -> applied.
    using ApplyRemote =
        std::function<QCoro::Task<bool>(CloudSnapshot snapshot, QString expectedLocalHash, bool userChosen)>;
    using StillValid = std::function<bool()>;

    struct Baseline
    {
        QString LocalHash;
        QStringList Heads;
        UtcTimestamp Success;
    };

    // Reads the device id of the folder, or makes one when it has none that
    // is usable. hostName is the computer's name (QSysInfo's when empty).
    explicit CloudSyncEngine(QString settingsDirectory, const QString& hostName = {});

    const QString& DeviceId() const { return m_deviceId; }
    // "<host> · <first 8 digits of the device id>", written into every
    // revision this device publishes.
    const QString& DeviceLabel() const { return m_deviceLabel; }

    QString StorePath(const ICloudRevisionTransport& transport) const;
    QString StorePathForScope(const QString& scope) const;
    // None without baseline.json; its JSON error when it is damaged.
    static std::optional<Baseline> LoadBaseline(const QString& storeFolder);
    static void SaveBaseline(const QString& storeFolder, const QString& localHash, QStringList heads,
                             UtcTimestamp success);
    std::optional<UtcTimestamp> ReadLastSuccess(const QString& scope) const;
    static QString ChoiceToken(const ICloudRevisionTransport& transport, const QList<CloudRevision>& heads,
                               const CloudSnapshot& local);

    // The transport must outlive the run.
    QCoro::Task<CloudSyncReport> RunAsync(ICloudRevisionTransport& transport, CaptureLocal captureLocal,
                                          ApplyRemote applyRemote, StillValid stillValid, std::stop_token cancel,
                                          std::optional<CloudSyncChoice> choice = std::nullopt);
    // The full revisions against a fresh local snapshot; fails with
    // CloudIoError when the target or the local files changed meanwhile.
    QCoro::Task<CloudSyncHistory> ReadHistoryAsync(CaptureLocal captureLocal, ICloudRevisionTransport& transport,
                                                   StillValid stillValid, std::stop_token cancel);

    // The heads of the store's graph, sorted by id, after checking the whole
    // graph; fills knownIds and the lists given.
    static QCoro::Task<QList<CloudRevision>> ReadHeadsAsync(ICloudRevisionTransport& transport, QString storeFolder,
                                                            CloudSnapshot local, QSet<QString>& knownIds,
                                                            std::stop_token cancel, QList<CloudRevision>* fullRevisions,
                                                            QList<CloudRevision>* allRevisions);

    static QString LegacyDevice() { return QStringLiteral("旧版手动备份"); }

private:
    struct Run;

    QString m_settingsDirectory;
    QString m_deviceId;
    QString m_deviceLabel;
};

} // namespace Ostrane::Core::CloudSync
