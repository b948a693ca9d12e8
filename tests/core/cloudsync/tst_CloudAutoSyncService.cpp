#include "CloudSyncTestSupport.h"
#include "WebDavStore.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/GoogleEndpoints.h"
#include "core/settings/AppSettings.h"
#include "platform/filesystem/FolderChangeWatcher.h"
#include "platform/network/NetworkAvailability.h"
#include "support/FakeGoogleServer.h"
#include "support/ManualSyncClock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Ostrane::Core::CloudSync;
using Ostrane::Core::AppSettings;
using Ostrane::Core::UtcTimestamp;
using Tamrix::Test::LogWatch;
using Tamrix::Test::CloudSync::Store;

namespace {

const QString Checking = QStringLiteral("正在检查本机与云端配置…");

// The service over the test's settings folder, with the clock and the
// network in the test's hands; it records every report it publishes.
struct Harness
{
    explicit Harness(bool autoSync = true, const QString& folder = QStringLiteral("sync"))
    {
        auto settings = AppSettings::Current();
        settings->CloudAutoSync = autoSync;
        settings->CloudSyncProvider = QStringLiteral("webdav");
        settings->CloudSyncSecrets = true;
        settings->WebDavUrl = store.Server.Url(QStringLiteral("/") + folder).toString();
        settings->WebDavUsername = store.Server.User();
        settings->WebDavPassword = store.Server.Password();
        settings->WebDavFileName = QStringLiteral("Tamrix-config-v1.json");
        settings->Save();
        auto network = std::make_unique<Ostrane::Platform::NetworkAvailability>(false);
        Network = network.get();
        Service = std::make_unique<CloudAutoSyncService>(
            [this] { return CanApply; },
            [this](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return CanApply; },
            CloudAutoSyncService::Environment{QString(), Clock, std::move(network)});
        QObject::connect(Service.get(), &CloudAutoSyncService::Changed, [this](const CloudSyncReport& report) {
            Messages.append(report.Message);
            if (report.Message == Checking) {
                ++Runs;
                Clock->Advance(RunSeconds); // the time a run takes
            }
        });
    }

    QString Message() const { return Service->Report().Message; }
    bool Idle() const { return Service->Report().State != CloudSyncState::Checking; }

    // Ticks every 2 s for up to limit seconds; the seconds after which a
    // run started, or -1. Waits for that run to end.
    int SecondsToNextRun(int limit)
    {
        const int before = Runs;
        for (int elapsed = 2; elapsed <= limit; elapsed += 2) {
            Clock->Advance(2);
            Clock->Fire();
            if (Runs != before) {
                if (!QTest::qWaitFor([this] { return Idle(); }, 20000))
                    return -2;
                return elapsed;
            }
        }
        return -1;
    }

    void SaveSetting(int historyLimit)
    {
        auto settings = AppSettings::Current();
        settings->CaptureHistoryMaxCount = historyLimit;
        settings->Save();
    }

    Store store;
    std::shared_ptr<Tamrix::Test::ManualSyncClock> Clock = std::make_shared<Tamrix::Test::ManualSyncClock>();
    Ostrane::Platform::NetworkAvailability* Network = nullptr;
    std::unique_ptr<CloudAutoSyncService> Service;
    bool CanApply = true;
    double RunSeconds = 0;
    int Runs = 0;
    QStringList Messages;
};

} // namespace

class tst_CloudAutoSyncService : public QObject
{
    Q_OBJECT

private slots:
    void firstTickChecksAndPublishes();
    void savesRunAfterTheyHaveSettled();
    void savesThatKeepComingRunWithinAMinute();
    void onlyTheSyncedFilesCount();
    void stagedCloudVersionWaitsUntilItMayApply();
    void failuresBackOffAndSuccessWaitsFiveMinutes();
    void googleDriveSyncsThroughItsTransport();
    void reconnectHoldsRunsUntilACheckIsAsked();
    void wakingFromSleepOrNetworkMakesARunDue();
    void stampFollowsTheTargetSettings_data();
    void stampFollowsTheTargetSettings();
    void automaticSyncOffRunsOnlyAChoice();
    void nothingRunsOnceDisposed();
};

void tst_CloudAutoSyncService::firstTickChecksAndPublishes()
{
    Harness h;
    REQUIRE_STORE(h.store);
    QCOMPARE(h.Service->Report().State, CloudSyncState::Disabled);
    QCOMPARE(h.Message(), u"自动同步已关闭。"_qs);
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Messages.first(), u"同步目标或范围已变化，等待检查。"_qs);
    QCOMPARE(h.Message(), u"本机配置已发布。"_qs);
    QVERIFY(h.Service->GetLastSuccess());
}

void tst_CloudAutoSyncService::savesRunAfterTheyHaveSettled()
{
    Harness h;
    REQUIRE_STORE(h.store);
    QCOMPARE(h.SecondsToNextRun(2), 2);
    h.SaveSetting(321);
    QTRY_VERIFY_WITH_TIMEOUT(h.Service->CheckDue(), 20000);
    h.Clock->Advance(2);
    h.Clock->Fire();
    QCOMPARE(h.Message(), u"配置已保存，等待自动同步。"_qs);
    QCOMPARE(h.Service->Report().State, CloudSyncState::PendingUpload);
    // Ten quiet seconds after the save was seen.
    QCOMPARE(h.SecondsToNextRun(60), 10);
    QCOMPARE(h.Message(), u"本机配置已发布。"_qs);
}

void tst_CloudAutoSyncService::savesThatKeepComingRunWithinAMinute()
{
    Harness h;
    REQUIRE_STORE(h.store);
    QCOMPARE(h.SecondsToNextRun(2), 2);
    int elapsed = 0;
    const int runs = h.Runs;
    for (int save = 1; h.Runs == runs && elapsed < 120; ++save) {
        h.SaveSetting(400 + save);
        QTRY_VERIFY_WITH_TIMEOUT(h.Service->CheckDue(), 20000);
        for (int step = 0; step < 4 && h.Runs == runs; ++step) {
            h.Clock->Advance(2);
            elapsed += 2;
            h.Clock->Fire();
        }
    }
    QCOMPARE(h.Runs, runs + 1);
    // The first save was seen at the first tick after it.
    QCOMPARE(elapsed, 2 + 60);
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 20000);
}

void tst_CloudAutoSyncService::onlyTheSyncedFilesCount()
{
    Harness h;
    REQUIRE_STORE(h.store);
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QVERIFY(!h.Service->CheckDue());
    const QDir folder(AppSettings::SettingsDirectory());
    // A watcher of the test's own sees the same events in the same turn of
    // the event loop as the service's.
    QStringList seen;
    Ostrane::Platform::FolderChangeWatcher probe(
        folder.path(), [&](const QString& name) { seen.append(name); }, [] {});
    CloudConfigTransaction::AtomicWrite(folder.filePath(u"stats.ini"_qs), u"count=1\n"_qs);
    QFile temporary(folder.filePath(u"settings.ini.new"_qs));
    QVERIFY(temporary.open(QIODevice::WriteOnly));
    temporary.write("ThemeMode=浅色\n");
    temporary.close();
    QVERIFY(QTest::qWaitFor([&] { return seen.count(u"settings.ini.new"_qs) >= 2; }, 20000));
    QVERIFY(!h.Service->CheckDue());

    CloudConfigTransaction::ReplaceFile(temporary.fileName(), folder.filePath(u"settings.ini"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(h.Service->CheckDue(), 20000);
}

void tst_CloudAutoSyncService::stagedCloudVersionWaitsUntilItMayApply()
{
    Harness h;
    REQUIRE_STORE(h.store);
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Message(), u"本机配置已发布。"_qs);

    // Another device moves the cloud on.
    QTemporaryDir other;
    const CloudSnapshot mine = CloudSnapshot::Capture(AppSettings::SettingsDirectory(), true);
    const CloudSnapshot::Texts texts = mine.Sections();
    for (int index = 0; index < 4; ++index)
        CloudConfigTransaction::AtomicWrite(QDir(other.path()).filePath(CloudSnapshot::SyncedFileNames()[index]),
                                            texts[size_t(index)]);
    CloudSyncEngine otherEngine(other.path(), u"other"_qs);
    auto transport = h.store.Connect({});
    const auto published = Tamrix::Test::CloudSync::Run(otherEngine.RunAsync(
        *transport, [&] { return CloudSnapshot::Capture(other.path(), true); },
        [](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return false; }, [] { return true; }, {}));
    QVERIFY2(published.Value, qPrintable(published.ErrorText()));
    QCOMPARE(published.Value->Message, u"配置已同步。"_qs);
    QCOMPARE(
        Tamrix::Test::CloudSync::Run(
            otherEngine.RunAsync(
                *transport,
                [&] {
                    CloudConfigTransaction::AtomicWrite(QDir(other.path()).filePath(u"settings.ini"_qs),
                                                        texts[0] + u"historylimitmore=8\n"_qs);
                    return CloudSnapshot::Capture(other.path(), true);
                },
                [](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return false; }, [] { return true; }, {}))
            .Value->State,
        CloudSyncState::Synced);

    h.CanApply = false;
    h.Service->RequestCheck();
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Service->Report().State, CloudSyncState::PendingApply);
    QCOMPARE(h.Message(), u"云端更新已暂存，等待关闭设置页并结束当前会话。"_qs);
    QCOMPARE(h.SecondsToNextRun(20), -1);
    h.CanApply = true;
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Message(), u"云端配置已应用。"_qs);
}

void tst_CloudAutoSyncService::failuresBackOffAndSuccessWaitsFiveMinutes()
{
    LogWatch log;
    Harness h(true, QStringLiteral("missing"));
    REQUIRE_STORE(h.store);
    h.RunSeconds = 0.3;
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Service->Report().State, CloudSyncState::Retry);
    QVERIFY2(h.Message().startsWith(u"同步未完成，将自动重试："_qs), qPrintable(h.Message()));
    QVERIFY2(log.Messages(u"WARN"_qs)
                 .contains(u"自动云同步：等待重试（CloudTransportException） HTTP=404 reason=unknown 本轮耗时=0.3s"_qs),
             qPrintable(log.Lines().join(u'\n')));
    QCOMPARE(h.SecondsToNextRun(400), 30);
    QCOMPARE(h.SecondsToNextRun(400), 60);
    QCOMPARE(h.SecondsToNextRun(400), 300);
    QCOMPARE(h.SecondsToNextRun(400), 300);

    QVERIFY(QDir().mkpath(h.store.Server.DocumentRoot() + u"/missing"_qs));
    QCOMPARE(h.SecondsToNextRun(400), 300);
    QCOMPARE(h.Message(), u"本机配置已发布。"_qs);
    QCOMPARE(h.SecondsToNextRun(400), 300);
    QCOMPARE(h.Message(), u"配置已同步。"_qs);
    for (const QString& line : log.Lines()) {
        QVERIFY2(!line.contains(h.store.Server.Password()), qPrintable(line));
        QVERIFY2(!line.contains(u"<?xml"_qs) && !line.contains(u"<html"_qs), qPrintable(line));
    }
}

void tst_CloudAutoSyncService::googleDriveSyncsThroughItsTransport()
{
    Harness h;
    REQUIRE_STORE(h.store);
    Tamrix::Test::FakeGoogleServer google;
    QVERIFY(google.IsListening());
    GoogleEndpoints::SetForTesting(GoogleEndpoints::OnOrigin(google.Origin()));
    google.AcceptRefreshToken(u"1//refresh"_qs);
    auto settings = AppSettings::Current();
    settings->CloudSyncProvider = u"gdrive"_qs;
    settings->GoogleDriveClientId = google.ClientId;
    settings->GoogleDriveClientSecret = google.ClientSecret;
    settings->GoogleDriveRefreshToken = u"1//refresh"_qs;
    settings->GoogleDriveUserEmail = google.Email;
    settings->Save();
    QVERIFY(!h.Service->GetLastSuccess());

    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Message(), u"本机配置已发布。"_qs);
    QVERIFY(h.Service->GetLastSuccess());
    // The run renewed the access token and kept it.
    QCOMPARE(google.RequestsTo("POST", "/token").size(), 1);
    QCOMPARE(AppSettings::Current()->GoogleDriveAccessToken, google.LastAccessToken);
    QCOMPARE(AppSettings::Load()->GoogleDriveAccessToken, google.LastAccessToken);
    QStringList folders;
    int revisions = 0;
    for (const auto& file : google.Files()) {
        if (file.Name == u"Tamrix")
            folders.append(file.Id);
        else if (file.AppProperties.value(u"sync"_qs) == u"tamrixConfigV1")
            ++revisions;
    }
    QCOMPARE(folders.size(), 1);
    QCOMPARE(revisions, 1);

    // Google revoked the grant meanwhile.
    settings->GoogleDriveAccessToken.clear();
    settings->Save();
    google.RefreshFailStatus = 400;
    google.RefreshFailBody = "{\"error\":\"invalid_grant\"}";
    LogWatch log;
    h.Service->RequestCheck();
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Service->Report().State, CloudSyncState::AuthenticationRequired);
    QCOMPARE(h.Message(), u"需要重新连接：Google 授权已失效（可能被撤销或长期未使用），请重新登录"_qs);
    QVERIFY2(log.Contains(u"WARN"_qs, u"自动云同步：需要重新连接（CloudTransportException）"_qs),
             qPrintable(log.Lines().join(u'\n')));
    QCOMPARE(h.SecondsToNextRun(400), -1);
    for (const QString& line : log.Lines())
        QVERIFY2(!line.contains(u"1//refresh"_qs) && !line.contains(u"invalid_grant"_qs), qPrintable(line));
    GoogleEndpoints::SetForTesting(GoogleEndpoints::Google());
}

void tst_CloudAutoSyncService::reconnectHoldsRunsUntilACheckIsAsked()
{
    Harness h;
    REQUIRE_STORE(h.store);
    auto settings = AppSettings::Current();
    settings->WebDavPassword = u"wrong"_qs;
    settings->Save();
    LogWatch log;
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Service->Report().State, CloudSyncState::AuthenticationRequired);
    QVERIFY2(h.Message().startsWith(u"需要重新连接："_qs), qPrintable(h.Message()));
    QVERIFY2(log.Contains(u"WARN"_qs, u"自动云同步：需要重新连接（CloudTransportException） HTTP=401"_qs),
             qPrintable(log.Lines().join(u'\n')));
    QCOMPARE(h.SecondsToNextRun(400), -1);
    h.Network->ReportReachable();
    QCOMPARE(h.SecondsToNextRun(10), -1);

    h.Service->RequestCheck();
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Service->Report().State, CloudSyncState::AuthenticationRequired);

    // A new stamp lifts the hold too.
    settings->WebDavPassword = h.store.Server.Password();
    settings->Save();
    QCOMPARE(h.SecondsToNextRun(2), 2);
    QCOMPARE(h.Message(), u"本机配置已发布。"_qs);
}

void tst_CloudAutoSyncService::wakingFromSleepOrNetworkMakesARunDue()
{
    Harness h;
    REQUIRE_STORE(h.store);
    QCOMPARE(h.SecondsToNextRun(2), 2);
    const int runs = h.Runs;
    h.Clock->Advance(61);
    h.Clock->Fire();
    QCOMPARE(h.Runs, runs + 1);
    QTRY_VERIFY_WITH_TIMEOUT(h.Idle(), 20000);

    h.Network->ReportReachable();
    QCOMPARE(h.SecondsToNextRun(2), 2);
}

void tst_CloudAutoSyncService::stampFollowsTheTargetSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("changes");
    QTest::newRow("access token") << u"GoogleDriveAccessToken"_qs << false;
    for (const char* name : {"CloudAutoSync", "CloudSyncProvider", "CloudSyncSecrets", "WebDavUrl", "WebDavUsername",
                             "WebDavPassword", "WebDavFileName", "GoogleDriveUserEmail", "GoogleDriveClientId",
                             "GoogleDriveClientSecret", "GoogleDriveRefreshToken"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
}

void tst_CloudAutoSyncService::stampFollowsTheTargetSettings()
{
    QFETCH(QString, setting);
    QFETCH(bool, changes);
    AppSettings settings;
    const QString before = CloudAutoSyncService::SettingsStamp(settings);
    if (setting == u"CloudAutoSync" || setting == u"CloudSyncSecrets")
        QVERIFY(settings.Apply(setting, setting == u"CloudAutoSync" ? u"True"_qs : u"False"_qs));
    else
        QVERIFY(settings.Apply(setting, u"changed"_qs));
    QCOMPARE(CloudAutoSyncService::SettingsStamp(settings) != before, changes);
}

void tst_CloudAutoSyncService::automaticSyncOffRunsOnlyAChoice()
{
    Harness h(false, QStringLiteral("missing"));
    REQUIRE_STORE(h.store);
    QCOMPARE(h.SecondsToNextRun(10), -1);
    QCOMPARE(h.Service->Report().State, CloudSyncState::Disabled);
    QCOMPARE(h.Message(), u"自动同步已关闭。"_qs);

    QCoro::waitFor(h.Service->SynchronizeAsync());
    QCOMPARE(h.Runs, 0);
    QCoro::waitFor(h.Service->SynchronizeAsync(CloudSyncChoice{u"token"_qs, std::nullopt}));
    QCOMPARE(h.Runs, 1);
    QCOMPARE(h.Service->Report().State, CloudSyncState::Retry);
    QVERIFY2(h.Message().startsWith(u"使用版本未完成，请重试："_qs), qPrintable(h.Message()));
}

void tst_CloudAutoSyncService::nothingRunsOnceDisposed()
{
    Harness h;
    REQUIRE_STORE(h.store);
    h.Service->Dispose();
    h.Service->RequestCheck();
    QVERIFY(!h.Service->CheckDue());
    QCOMPARE(h.SecondsToNextRun(10), -1);
    QCoro::waitFor(h.Service->SynchronizeAsync(CloudSyncChoice{u"token"_qs, std::nullopt}));
    QCOMPARE(h.Runs, 0);
    QCOMPARE(h.Message(), u"自动同步已关闭。"_qs);
}

QTEST_GUILESS_MAIN(tst_CloudAutoSyncService)
#include "tst_CloudAutoSyncService.moc"
