#include "app/AdminModeCoordinator.h"
#include "app/StartupRegistry.h"
#include "core/settings/AppSettings.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::App::AdminModeCoordinator;
using Ostrane::App::AdminModeResult;
using Ostrane::App::StartupRegistry;
using Ostrane::Core::AppSettings;
using Tamrix::Test::LogWatch;

class tst_AdminModeCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toggle_data();
    void toggle();
    void readRunAsAdminReadsTheFile();
};

void tst_AdminModeCoordinator::initTestCase()
{
    QVERIFY(StartupRegistry::AutostartFolder().startsWith(Tamrix::Test::ScratchPath() + u'/'));
}

void tst_AdminModeCoordinator::toggle_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("runOnStartup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");

    const QString unsupported = u"当前桌面不支持管理员模式"_qs;
    const QString disabled = u"已关闭管理员模式"_qs;
    // Enabling always fails on this desktop: the setting goes back off and
    // autostart is left as it was.
    QTest::newRow("enable") << true << false << false << AdminModeResult::Failed << QString() << unsupported;
    QTest::newRow("enable, autostart on")
        << true << false << true << AdminModeResult::Failed << QString() << unsupported;
    QTest::newRow("enable while stored on")
        << true << true << true << AdminModeResult::Failed << QString() << unsupported;
    QTest::newRow("disable") << false << true << false << AdminModeResult::Done << disabled << QString();
    QTest::newRow("disable, autostart on") << false << true << true << AdminModeResult::Done << disabled << QString();
    QTest::newRow("disable while off") << false << false << true << AdminModeResult::Done << disabled << QString();
}

void tst_AdminModeCoordinator::toggle()
{
    QFETCH(bool, enable);
    QFETCH(bool, storedBefore);
    QFETCH(bool, runOnStartup);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(QString, error);

    const QString entry = QDir(StartupRegistry::AutostartFolder()).filePath(StartupRegistry::EntryFileName);
    QFile::remove(entry);
    const std::shared_ptr<AppSettings> stored = AppSettings::Load();
    stored->RunAsAdmin = storedBefore;
    stored->RunOnStartup = runOnStartup;
    QVERIFY(stored->Save());
    // The shared settings show the opposite, so that following the switch shows.
    AppSettings::Current()->RunAsAdmin = !enable;

    QStringList progress;
    const LogWatch log;
    const AdminModeResult result = QCoro::waitFor(
        AdminModeCoordinator::ToggleAsync(enable, [&progress](const QString& text) { progress.append(text); }));

    QCOMPARE(result.Outcome, outcome);
    QCOMPARE(result.Message, message);
    QCOMPARE(result.Error.value_or(QString()), error);
    QCOMPARE(result.Error.has_value(), outcome == AdminModeResult::Failed);
    // No prompt appears here, so nothing tells the user to answer one.
    QCOMPARE(progress, QStringList());
    // Off in the file and in the shared settings either way.
    QVERIFY(!AppSettings::Load()->RunAsAdmin);
    QVERIFY(!AppSettings::Current()->RunAsAdmin);
    QVERIFY(!AdminModeCoordinator::ReadRunAsAdmin());
    // Turning it off applies autostart; a failed turn on does not.
    QCOMPARE(QFile::exists(entry), !enable && runOnStartup);
    QCOMPARE(log.Contains(u"WARN"_qs, u"ElevationHelper.TryRestartElevated: 当前桌面不支持管理员模式"_qs), enable);
}

void tst_AdminModeCoordinator::readRunAsAdminReadsTheFile()
{
    const std::shared_ptr<AppSettings> stored = AppSettings::Load();
    stored->RunAsAdmin = true;
    QVERIFY(stored->Save());
    AppSettings::Current()->RunAsAdmin = false;
    QVERIFY(AdminModeCoordinator::ReadRunAsAdmin());
    AdminModeCoordinator::Revert();
    QVERIFY(!AdminModeCoordinator::ReadRunAsAdmin());
    QVERIFY(!AppSettings::Current()->RunAsAdmin);
}

QTEST_GUILESS_MAIN(tst_AdminModeCoordinator)
#include "tst_AdminModeCoordinator.moc"
