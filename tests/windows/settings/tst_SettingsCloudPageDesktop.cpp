#include "SettingsWindowFixture.h"
#include "controls/ContentControl.h"
#include "controls/Ellipse.h"
#include "controls/TextBlock.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/CloudSyncDevice.h"
#include "core/cloudsync/GoogleDriveSyncService.h"
#include "core/cloudsync/GoogleEndpoints.h"
#include "core/cloudsync/WebDavRevisionTransport.h"
#include "platform/network/NetworkAvailability.h"
#include "support/FakeGoogleServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualSyncClock.h"
#include "support/TestSupport.h"
#include "support/WebDavTestServer.h"
#include "support/WidgetClicks.h"
#include "windows/cloudsync/CloudVersionsWindow.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace SettingsWindowFixture;
using Ostrane::Core::CloudSync::CloudAutoSyncService;
using Ostrane::Core::CloudSync::CloudSnapshot;
using Ostrane::Core::CloudSync::CloudSyncState;
using Ostrane::Core::CloudSync::GoogleEndpoints;
using Ostrane::Core::CloudSync::OperationLease;
using Ostrane::Windows::CloudVersionsWindow;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Tamrix::Test::FakeGoogleServer;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::WebDavTestServer;

namespace {

// The sign-in's one-second polls wait for the test; every other wait runs on a timer.
struct PollDelay
{
    QList<std::pair<QPointer<QObject>, std::function<void()>>> Polls;

    std::function<void(int, QObject*, std::function<void()>)> AsDelay()
    {
        return [this](int ms, QObject* context, std::function<void()> done) {
            if (ms == 1000)
                Polls.append({context, std::move(done)});
            else
                QTimer::singleShot(ms, context, std::move(done));
        };
    }
    // Fires the oldest poll; false when there is none or its window is gone.
    bool FireOne()
    {
        while (!Polls.isEmpty()) {
            auto [context, done] = Polls.takeFirst();
            if (!context)
                continue;
            done();
            return true;
        }
        return false;
    }
};

QString StatusText(SettingsWindow& window)
{
    return window.StatusShown() ? window.Ui().TxtStatusBar->text() : QString();
}

QString Text(SettingsWindow& window, const QString& name)
{
    if (auto* button = window.Control<QAbstractButton>(name))
        return button->text();
    if (auto* label = window.Control<QLabel>(name))
        return label->text();
    return u"<none>"_qs;
}

bool Shown(SettingsWindow& window, const QString& name)
{
    QWidget* widget = window.Control(name);
    return widget && widget->isVisibleTo(&window);
}

// Scrolls it into view and clicks its middle on the X server.
bool ClickWidget(SettingsWindow& window, QWidget* widget, int count = 1)
{
    if (!widget || !widget->isVisible()) {
        qWarning() << "not visible:" << (widget ? widget->objectName() : QString());
        return false;
    }
    // Well above the status bar, which may cover the page's bottom.
    window.MainScrollViewer()->ensureWidgetVisible(widget, 0, 160);
    // A button that has just been shown may still move with the layout.
    QPoint point = Tamrix::Test::ScreenCentre(widget);
    for (int settled = 0; settled < 3;) {
        QTest::qWait(10);
        const QPoint now = Tamrix::Test::ScreenCentre(widget);
        settled = now == point ? settled + 1 : 0;
        point = now;
    }
    // A status message over the page's bottom takes the pointer until it goes.
    const bool uncovered = QTest::qWaitFor(
        [&] {
            QWidget* under = QApplication::widgetAt(point);
            return under == widget || widget->isAncestorOf(under);
        },
        20000);
    if (!uncovered) {
        qWarning("ClickWidget: something still covers %s", qPrintable(widget->objectName()));
        return false;
    }
    // No --sync: a pointer already there sends no motion to wait for.
    QStringList arguments{u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()), u"click"_qs};
    if (count > 1)
        arguments << u"--repeat"_qs << QString::number(count) << u"--delay"_qs << u"60"_qs;
    return Tamrix::Test::RunXdotool(arguments << u"1"_qs);
}

// The page's button with this caption.
QWidget* ButtonWithText(SettingsWindow& window, const QString& caption)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

bool Click(SettingsWindow& window, const QString& name, int count = 1)
{
    return ClickWidget(window, window.Control(name), count);
}

// Types text into the box through the keyboard of the X server.
bool Type(SettingsWindow& window, const QString& name, const QString& text)
{
    auto* box = window.Control<QLineEdit>(name);
    if (!box || !Click(window, name))
        return false;
    if (!QTest::qWaitFor([box] { return box->hasFocus(); }, 5000))
        return false;
    box->selectAll();
    if (text.isEmpty())
        return Tamrix::Test::RunXdotool({u"key"_qs, u"BackSpace"_qs});
    return Tamrix::Test::RunXdotool({u"type"_qs, u"--delay"_qs, u"5"_qs, text});
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

OperationLease TakeLease()
{
    auto wait = CloudSnapshot::EnterOperationAsync();
    if (!wait.await_ready())
        qFatal("the cloud operation lease is held");
    return wait.await_resume();
}

// Accepts the open backup picker with this path.
bool PickFile(SettingsWindow& window, const QString& path)
{
    QFileDialog* dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                return (dialog = window.findChild<QFileDialog*>(u"CloudBackupFileDialog"_qs)) && dialog->isVisible();
            },
            10000))
        return false;
    dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    return true;
}

} // namespace

class tst_SettingsCloudPageDesktop : public QObject
{
    Q_OBJECT

private:
    PollDelay m_delay;
    std::unique_ptr<CloudAutoSyncService> m_autoSync;
    std::shared_ptr<Tamrix::Test::ManualSyncClock> m_clock = std::make_shared<Tamrix::Test::ManualSyncClock>();

    std::unique_ptr<SettingsWindow> Open(SettingsWindow::Environment environment = {})
    {
        environment.ApplyThemeVariant = [] {};
        environment.SystemMotionEnabled = [] { return false; };
        environment.Delay = m_delay.AsDelay();
        if (m_autoSync)
            environment.AutoSync = [this] { return m_autoSync.get(); };
        auto window = std::make_unique<SettingsWindow>(false, SettingsPage::CloudSync, true, std::move(environment));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        if (!QTest::qWaitFor([&] { return !window->ProgrammaticScroll(); }, 10000))
            return nullptr;
        return window;
    }

    void StartAutoSync()
    {
        m_autoSync = std::make_unique<CloudAutoSyncService>(
            [] { return true; }, [](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return true; },
            CloudAutoSyncService::Environment{QString(), m_clock,
                                              std::make_unique<Ostrane::Platform::NetworkAvailability>(false)});
    }

private slots:
    void init()
    {
        m_delay.Polls.clear();
        SeedSettings([](AppSettings& settings) { settings.CloudSyncProvider = u"none"_qs; });
    }
    void cleanup()
    {
        if (m_autoSync)
            m_autoSync->Dispose();
        m_autoSync.reset();
    }

    void providerRulesAndTheOnePanel();
    void automaticSyncRulesAndSyncNow();
    void conflictOpensTheVersionsWindow();
    void webDavManualFlows();
    void transfersWaitForTheLeaseAndRunOnce();
    void exportAndImportFiles();
    void exportWaitsForARunningSync();
    void googleSignInThroughThePage();
    void googleSignInTimesOutOrEndsWithTheWindow();
    void googleDriveSyncShowsOnTheAccountLine();
};

void tst_SettingsCloudPageDesktop::providerRulesAndTheOnePanel()
{
    SeedSettings([](AppSettings& settings) {
        settings.CloudSyncProvider = u"none"_qs;
        settings.CloudSyncSecrets = false;
    });
    auto window = Open();
    QVERIFY(window);
    for (const QString& name : {u"GDriveCard"_qs, u"WebDavCard"_qs, u"BtnCloudVersions"_qs, u"TxtCloudSecretsWarn"_qs})
        QVERIFY2(!Shown(*window, name), qPrintable(name));
    QWidget* panel = window->Control(u"PnlCloudAuto"_qs);
    QWidget* googleHost = window->Control(u"GDriveSyncHost"_qs);
    QWidget* webdavHost = window->Control(u"WebDavSyncHost"_qs);
    QVERIFY(panel && googleHost && webdavHost);

    QVERIFY(Click(*window, u"RadCloudGDrive"_qs));
    QTRY_VERIFY(Shown(*window, u"GDriveCard"_qs));
    QVERIFY(googleHost->isAncestorOf(panel));
    QVERIFY(Shown(*window, u"BtnCloudVersions"_qs));
    QVERIFY(Shown(*window, u"TxtCloudSecretsWarn"_qs));
    // Without automatic sync the manual backups are offered.
    QVERIFY(Shown(*window, u"BtnGDriveUpload"_qs));
    QVERIFY(!Shown(*window, u"BtnCloudSyncNow"_qs));

    QVERIFY(Click(*window, u"RadCloudWebDav"_qs));
    QTRY_VERIFY(Shown(*window, u"WebDavCard"_qs));
    QVERIFY(!Shown(*window, u"GDriveCard"_qs));
    QVERIFY(webdavHost->isAncestorOf(panel));
    QVERIFY(!googleHost->isAncestorOf(panel));
    QCOMPARE(window->findChildren<QWidget*>(u"PnlCloudAuto"_qs).size(), 1);

    QVERIFY(Click(*window, u"RadCloudGDrive"_qs));
    QTRY_VERIFY(googleHost->isAncestorOf(panel));
    QVERIFY(!webdavHost->isAncestorOf(panel));
    QCOMPARE(Text(*window, u"TxtCloudAutoStatus"_qs), u"自动同步已关闭。"_qs);

    QVERIFY(Click(*window, u"BtnCloudVersions"_qs));
    CloudVersionsWindow* versions = nullptr;
    QTRY_VERIFY((versions = window->findChild<CloudVersionsWindow*>()) && versions->isVisible());
    versions->reject();
    QTRY_VERIFY(!window->findChild<CloudVersionsWindow*>());
}

void tst_SettingsCloudPageDesktop::automaticSyncRulesAndSyncNow()
{
    WebDavTestServer server;
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorText()));
    QDir().mkpath(QDir(server.DocumentRoot()).filePath(u"sync"_qs));
    SeedSettings([&](AppSettings& settings) {
        settings.CloudSyncProvider = u"webdav"_qs;
        settings.CloudAutoSync = true;
        settings.WebDavUrl = server.Url(u"/sync"_qs).toString();
        settings.WebDavUsername = server.User();
        settings.WebDavPassword = server.Password();
    });
    StartAutoSync();
    auto window = Open();
    QVERIFY(window);
    QVERIFY(!Shown(*window, u"BtnWebDavUpload"_qs));
    QVERIFY(!Shown(*window, u"BtnWebDavDownload"_qs));
    QVERIFY(Shown(*window, u"BtnCloudSyncNow"_qs));

    QVERIFY(Click(*window, u"BtnCloudSyncNow"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(m_autoSync->Report().State == CloudSyncState::Synced, 30000);
    QVERIFY2(Text(*window, u"TxtCloudAutoStatus"_qs).startsWith(u"已同步 · "_qs),
             qPrintable(Text(*window, u"TxtCloudAutoStatus"_qs)));
    QVERIFY(QRegularExpression(u"^已同步 · \\d\\d-\\d\\d \\d\\d:\\d\\d$"_qs)
                .match(Text(*window, u"TxtCloudAutoStatus"_qs))
                .hasMatch());
    QCOMPARE(Text(*window, u"BtnCloudSyncNow"_qs), u"立即同步"_qs);
    QVERIFY(!QDir(QDir(server.DocumentRoot()).filePath(u"sync"_qs)).isEmpty());

    QVERIFY(Click(*window, u"RadCloudAutoOff"_qs));
    QTRY_VERIFY(Shown(*window, u"BtnWebDavUpload"_qs));
    QVERIFY(Shown(*window, u"BtnWebDavDownload"_qs));
    QVERIFY(!Shown(*window, u"BtnCloudSyncNow"_qs));
    QVERIFY(!AppSettings::Current()->CloudAutoSync);
}

void tst_SettingsCloudPageDesktop::conflictOpensTheVersionsWindow()
{
    WebDavTestServer server;
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorText()));
    QDir().mkpath(QDir(server.DocumentRoot()).filePath(u"sync"_qs));
    const QString url = server.Url(u"/sync"_qs).toString();
    // Another device got there first with other settings.
    Tamrix::Test::CloudSync::Device other(u"Theme=Dark\r\nCaptureHistoryMaxCount=7\r\n"_qs);
    Ostrane::Core::CloudSync::WebDavRevisionTransport transport(url, server.User(), server.Password(),
                                                                u"Tamrix-config-v1.json"_qs);
    const auto published = other.Sync(transport);
    QVERIFY(published.Value && published.Value->State == CloudSyncState::Synced);

    SeedSettings([&](AppSettings& settings) {
        settings.CloudSyncProvider = u"webdav"_qs;
        settings.CloudAutoSync = true;
        settings.WebDavUrl = url;
        settings.WebDavUsername = server.User();
        settings.WebDavPassword = server.Password();
    });
    StartAutoSync();
    auto window = Open();
    QVERIFY(window);
    QVERIFY(Click(*window, u"BtnCloudSyncNow"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(m_autoSync->Report().State == CloudSyncState::Conflict, 30000);
    QCOMPARE(Text(*window, u"BtnCloudSyncNow"_qs), u"处理冲突"_qs);
    QSignalSpy reports(m_autoSync.get(), &CloudAutoSyncService::Changed);

    QVERIFY(Click(*window, u"BtnCloudSyncNow"_qs));
    CloudVersionsWindow* versions = nullptr;
    QTRY_VERIFY((versions = window->findChild<CloudVersionsWindow*>()) && versions->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!versions->IsLoading(), 30000);
    // It opened instead of another run.
    for (const QList<QVariant>& report : reports)
        QVERIFY(report.at(0).value<Ostrane::Core::CloudSync::CloudSyncReport>().State != CloudSyncState::Checking);
    QCOMPARE(m_autoSync->Report().State, CloudSyncState::Conflict);
    versions->reject();
    QTRY_VERIFY(!window->findChild<CloudVersionsWindow*>());
}

void tst_SettingsCloudPageDesktop::webDavManualFlows()
{
    WebDavTestServer server;
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorText()));
    const QString folder = QDir(server.DocumentRoot()).filePath(u"backup"_qs);
    QDir().mkpath(folder);
    SeedSettings([&](AppSettings& settings) {
        settings.CloudSyncProvider = u"webdav"_qs;
        settings.CloudSyncSecrets = false;
        settings.WebDavUsername = server.User();
        settings.WebDavPassword = server.Password();
        settings.BaiduSecretKey = u"baidu-secret"_qs;
    });
    auto window = Open();
    QVERIFY(window);

    // Without an address nothing starts.
    QVERIFY(Click(*window, u"BtnWebDavUpload"_qs));
    QTRY_COMPARE(StatusText(*window), u"请先填写 WebDAV 地址。"_qs);
    QVERIFY(!window->ManualCloudTransferRunning());
    QCOMPARE(Text(*window, u"BtnWebDavUpload"_qs), u"上传手动备份"_qs);

    QVERIFY(Type(*window, u"TxtWebDavUrl"_qs, server.Url(u"/backup/"_qs).toString()));
    QVERIFY(Type(*window, u"TxtWebDavFileName"_qs, QString()));
    QVERIFY(Click(*window, u"BtnWebDavTest"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"WebDAV 连接测试成功！"_qs, 15000);
    QCOMPARE(Text(*window, u"BtnWebDavTest"_qs), u"测试连接"_qs);

    QVERIFY(Click(*window, u"BtnWebDavDownload"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"云端暂无配置文件，请先上传。"_qs, 15000);

    QVERIFY(Click(*window, u"BtnWebDavUpload"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"配置已上传至 WebDAV。本次未上传密钥与凭据。"_qs, 15000);
    const QByteArray uploaded = ReadBytes(QDir(folder).filePath(u"Tamrix-config-v1.json"_qs));
    QVERIFY(uploaded.startsWith("{\"app\":\"Tamrix\",\"version\":2,"));
    QVERIFY(!uploaded.contains(QByteArray("baidu-secret").toBase64()));
    QVERIFY(!window->ManualCloudTransferRunning());

    // An old backup without a version; the restore reloads the page from disk.
    const QString ini =
        u"CloudSyncProvider=webdav\r\nWebDavFileName=old.json\r\nWebDavUrl="_qs + server.Url(u"/backup/"_qs).toString();
    QFile legacy(QDir(folder).filePath(u"Tamrix-config-v1.json"_qs));
    QVERIFY(legacy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    legacy.write("{\"app\":\"Tamrix\",\"ini\":\"" + ini.toUtf8().toBase64() + "\"}");
    legacy.close();
    QVERIFY(Click(*window, u"BtnWebDavDownload"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window),
                              u"配置已从 WebDAV 恢复。旧版备份不含动作与快捷键，二者保持本机原状。"_qs, 15000);
    QCOMPARE(window->Control<QLineEdit>(u"TxtWebDavFileName"_qs)->text(), u"old.json"_qs);
    // Secrets the backup did not carry stay on this device.
    QCOMPARE(AppSettings::Current()->BaiduSecretKey, u"baidu-secret"_qs);
}

void tst_SettingsCloudPageDesktop::transfersWaitForTheLeaseAndRunOnce()
{
    WebDavTestServer server;
    QVERIFY2(server.IsRunning(), qPrintable(server.ErrorText()));
    SeedSettings([&](AppSettings& settings) {
        settings.CloudSyncProvider = u"webdav"_qs;
        settings.WebDavUrl = server.Url(u"/"_qs).toString();
        settings.WebDavUsername = server.User();
        settings.WebDavPassword = server.Password();
        settings.WebDavFileName = u"one.json"_qs;
    });
    auto window = Open();
    QVERIFY(window);
    OperationLease lease = TakeLease();
    QVERIFY(Click(*window, u"BtnWebDavUpload"_qs, 2));
    QTRY_VERIFY(window->ManualCloudTransferRunning());
    QCOMPARE(Text(*window, u"BtnWebDavUpload"_qs), u"上传中…"_qs);
    QVERIFY(!window->Control(u"BtnWebDavTest"_qs)->isEnabled());
    QTest::qWait(200);
    QCOMPARE(CloudSnapshot::OperationSemaphore().WaitingCount(), 1);
    QVERIFY(!QFile::exists(QDir(server.DocumentRoot()).filePath(u"one.json"_qs)));
    lease.Dispose();
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"配置已上传至 WebDAV。"_qs, 15000);
    QVERIFY(QFile::exists(QDir(server.DocumentRoot()).filePath(u"one.json"_qs)));
    QCOMPARE(Text(*window, u"BtnWebDavUpload"_qs), u"上传手动备份"_qs);
    QVERIFY(window->Control(u"BtnWebDavTest"_qs)->isEnabled());
    QVERIFY(!window->ManualCloudTransferRunning());
}

void tst_SettingsCloudPageDesktop::exportAndImportFiles()
{
    SeedSettings([](AppSettings& settings) {
        settings.CloudSyncProvider = u"webdav"_qs;
        settings.WebDavFileName = u"exported.json"_qs;
        settings.WebDavPassword = u"pw"_qs;
    });
    auto window = Open();
    QVERIFY(window);
    QTemporaryDir scratch;
    const QString path = QDir(scratch.path()).filePath(u"backup.json"_qs);

    // The export waits while another cloud operation runs.
    OperationLease lease = TakeLease();
    QVERIFY(ClickWidget(*window, ButtonWithText(*window, u"导出配置"_qs)));
    QVERIFY(PickFile(*window, path));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(path));
    lease.Dispose();
    QTRY_COMPARE(StatusText(*window), u"配置已导出到："_qs + path);
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), 0);

    SeedSettings([](AppSettings& settings) { settings.WebDavFileName = u"changed.json"_qs; });
    QVERIFY(ClickWidget(*window, ButtonWithText(*window, u"导入配置"_qs)));
    QVERIFY(PickFile(*window, path));
    QTRY_COMPARE(StatusText(*window), u"配置已从备份文件恢复。"_qs);
    QCOMPARE(window->Control<QLineEdit>(u"TxtWebDavFileName"_qs)->text(), u"exported.json"_qs);
    QCOMPARE(AppSettings::Current()->WebDavPassword, u"pw"_qs);
}

void tst_SettingsCloudPageDesktop::exportWaitsForARunningSync()
{
    // The sync's first answer is held back until the test lets it go.
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply held = LoopbackHttpServer::Reply::Body(500, QByteArray(), "text/plain");
    held.Chunks = {{QByteArray("held"), 0, true}};
    server.Enqueue(held);
    SeedSettings([&](AppSettings& settings) {
        settings.CloudSyncProvider = u"webdav"_qs;
        settings.CloudAutoSync = true;
        settings.WebDavUrl = server.Url(u"/sync"_qs).toString();
        settings.WebDavUsername = u"u"_qs;
        settings.WebDavPassword = u"p"_qs;
    });
    StartAutoSync();
    auto window = Open();
    QVERIFY(window);
    QVERIFY(Click(*window, u"BtnCloudSyncNow"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(!server.Requests().isEmpty(), 15000);
    QVERIFY(CloudSnapshot::OperationSemaphore().IsHeld());
    QCOMPARE(Text(*window, u"BtnCloudSyncNow"_qs), u"同步中…"_qs);

    QTemporaryDir scratch;
    const QString path = QDir(scratch.path()).filePath(u"during-sync.json"_qs);
    QVERIFY(ClickWidget(*window, ButtonWithText(*window, u"导出配置"_qs)));
    QVERIFY(PickFile(*window, path));
    QTRY_COMPARE(CloudSnapshot::OperationSemaphore().WaitingCount(), 1);
    QVERIFY(!QFile::exists(path));
    server.OpenGate();
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"配置已导出到："_qs + path, 30000);
    QVERIFY(m_autoSync->Report().State != CloudSyncState::Checking);
}

void tst_SettingsCloudPageDesktop::googleSignInThroughThePage()
{
    FakeGoogleServer google;
    QVERIFY(google.IsListening());
    GoogleEndpoints::SetForTesting(GoogleEndpoints::OnOrigin(google.Origin()));
    LoopbackHttpServer pictures;
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    pictures.Enqueue(LoopbackHttpServer::Reply::Body(200, png, "image/png"));
    google.Picture = pictures.Url(u"/me.png"_qs).toString();
    SeedSettings([](AppSettings& settings) { settings.CloudSyncProvider = u"gdrive"_qs; });

    SettingsWindow::Environment environment;
    environment.OpenGoogleSignIn = [&google](const QUrl& address) { google.PlayBrowser(address); };
    auto window = Open(std::move(environment));
    QVERIFY(window);
    QCOMPARE(Text(*window, u"TxtGDriveEmail"_qs), u"未连接 Google 账号"_qs);

    QVERIFY(Click(*window, u"BtnGDriveLogin"_qs));
    QTRY_COMPARE(StatusText(*window), u"已打开浏览器，请完成 Google 授权…"_qs);
    QCOMPARE(Text(*window, u"BtnGDriveLogin"_qs), u"等待授权…"_qs);
    QVERIFY(!window->Control(u"BtnGDriveLogin"_qs)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(google.BrowserDone, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(window->CloudSignInService()->GetLoginOutcome().Finished, 15000);
    QVERIFY(m_delay.FireOne());
    QCOMPARE(StatusText(*window), u"Google Drive 连接成功！"_qs);
    QCOMPARE(Text(*window, u"TxtGDriveEmail"_qs), google.Email);
    QCOMPARE(Text(*window, u"TxtGDriveConnected"_qs), u"已连接"_qs);
    QCOMPARE(Text(*window, u"TxtGDriveStatus"_qs), u"暂无成功同步记录"_qs);
    QVERIFY(Shown(*window, u"BtnGDriveLogout"_qs));
    QVERIFY(!Shown(*window, u"BtnGDriveLogin"_qs));
    auto* avatar = window->Control<Ostrane::Controls::Ellipse>(u"GDriveAvatar"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!avatar->FillImage().isNull(), 15000);
    QCOMPARE(avatar->FillImage().size(), QSize(8, 4));

    // A manual backup goes to the signed-in Drive.
    QVERIFY(Click(*window, u"BtnGDriveUpload"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"配置已上传至 Google Drive。"_qs, 15000);
    QCOMPARE(google.FilesNamed(u"Tamrix-config-v1.json"_qs).size(), 1);

    QVERIFY(Click(*window, u"BtnGDriveLogout"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"已断开 Google Drive 连接。"_qs, 15000);
    QCOMPARE(Text(*window, u"TxtGDriveConnected"_qs), u"未连接"_qs);
    QVERIFY(Shown(*window, u"BtnGDriveLogin"_qs));
    QVERIFY(window->Control(u"BtnGDriveLogout"_qs)->isEnabled());

    // A picture that is not on the web is only logged; the avatar keeps its fill.
    Tamrix::Test::LogWatch log;
    google.Picture = u"file:///etc/hostname"_qs;
    QVERIFY(Click(*window, u"BtnGDriveLogin"_qs));
    QTRY_COMPARE(m_delay.Polls.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window->CloudSignInService()->GetLoginOutcome().Finished, 15000);
    QVERIFY(m_delay.FireOne());
    QCOMPARE(StatusText(*window), u"Google Drive 连接成功！"_qs);
    QTRY_VERIFY(log.Contains(u"WARN"_qs, u"Google 头像加载失败："_qs));
    QCOMPARE(avatar->FillResource(), u"OztRowBgBrush"_qs);
    QVERIFY(avatar->FillImage().isNull());
    QVERIFY(Click(*window, u"BtnGDriveLogout"_qs));
    QTRY_COMPARE_WITH_TIMEOUT(StatusText(*window), u"已断开 Google Drive 连接。"_qs, 15000);

    // Consent refused in the browser.
    google.DenyConsent = true;
    QVERIFY(Click(*window, u"BtnGDriveLogin"_qs));
    QTRY_COMPARE(m_delay.Polls.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window->CloudSignInService()->GetLoginOutcome().Finished, 15000);
    QVERIFY(m_delay.FireOne());
    QVERIFY2(StatusText(*window).startsWith(u"Google 登录失败："_qs), qPrintable(StatusText(*window)));
    QCOMPARE(Text(*window, u"BtnGDriveLogin"_qs), u"登录 Google Drive"_qs);
    QVERIFY(window->Control(u"BtnGDriveLogin"_qs)->isEnabled());
}

void tst_SettingsCloudPageDesktop::googleSignInTimesOutOrEndsWithTheWindow()
{
    FakeGoogleServer google;
    GoogleEndpoints::SetForTesting(GoogleEndpoints::OnOrigin(google.Origin()));
    SeedSettings([](AppSettings& settings) { settings.CloudSyncProvider = u"gdrive"_qs; });
    SettingsWindow::Environment environment;
    environment.OpenGoogleSignIn = [](const QUrl&) {};
    auto window = Open(std::move(environment));
    QVERIFY(window);

    QVERIFY(Click(*window, u"BtnGDriveLogin"_qs));
    QTRY_COMPARE(StatusText(*window), u"已打开浏览器，请完成 Google 授权…"_qs);
    int polls = 0;
    while (m_delay.FireOne())
        ++polls;
    QCOMPARE(polls, 120);
    QCOMPARE(StatusText(*window), u"Google 登录超时，请重试。"_qs);
    QCOMPARE(Text(*window, u"BtnGDriveLogin"_qs), u"登录 Google Drive"_qs);
    QVERIFY(!window->CloudSignInService()->GetLoginOutcome().Finished);

    QVERIFY(Click(*window, u"BtnGDriveLogin"_qs));
    QTRY_COMPARE(m_delay.Polls.size(), 1);
    window->close();
    QVERIFY(!window->CloudSignInService());
    m_delay.FireOne();
    QVERIFY(m_delay.Polls.isEmpty());
}

void tst_SettingsCloudPageDesktop::googleDriveSyncShowsOnTheAccountLine()
{
    FakeGoogleServer google;
    GoogleEndpoints::SetForTesting(GoogleEndpoints::OnOrigin(google.Origin()));
    google.Picture.clear();
    SeedSettings([](AppSettings& settings) {
        settings.CloudSyncProvider = u"gdrive"_qs;
        settings.CloudAutoSync = true;
    });
    StartAutoSync();
    SettingsWindow::Environment environment;
    environment.OpenGoogleSignIn = [&google](const QUrl& address) { google.PlayBrowser(address); };
    auto window = Open(std::move(environment));
    QVERIFY(window);
    QVERIFY(Click(*window, u"BtnGDriveLogin"_qs));
    QTRY_COMPARE(m_delay.Polls.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window->CloudSignInService()->GetLoginOutcome().Finished, 15000);
    QVERIFY(m_delay.FireOne());
    QCOMPARE(Text(*window, u"TxtGDriveStatus"_qs), u"暂无成功同步记录"_qs);

    QVERIFY(Click(*window, u"BtnCloudSyncNow"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(m_autoSync->Report().State == CloudSyncState::Synced, 30000);
    QCOMPARE(Text(*window, u"TxtCloudAutoStatus"_qs), m_autoSync->Report().Message);
    QVERIFY(QRegularExpression(u"^上次同步 · \\d\\d-\\d\\d \\d\\d:\\d\\d$"_qs)
                .match(Text(*window, u"TxtGDriveStatus"_qs))
                .hasMatch());
}

QTEST_MAIN(tst_SettingsCloudPageDesktop)
#include "tst_SettingsCloudPageDesktop.moc"
