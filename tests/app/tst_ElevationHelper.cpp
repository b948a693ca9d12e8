#include "app/ElevationHelper.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using Ostrane::App::ElevationHelper;

namespace {

QString RelaunchRecordPath()
{
    return Tamrix::Test::ScratchPath(u"relaunched.txt"_qs);
}

// Child scenario "relaunched": the copy TryRestartSelf started records its
// arguments and working folder.
int RunScenario(const QString& scenario)
{
    if (scenario != u"relaunched"_qs)
        return 3;
    QFile record(RelaunchRecordPath() + u".part"_qs);
    if (!record.open(QIODevice::WriteOnly))
        return 4;
    // No application object in a scenario child: the kernel keeps the arguments.
    QFile commandLine(u"/proc/self/cmdline"_qs);
    if (!commandLine.open(QIODevice::ReadOnly))
        return 4;
    QStringList lines = QString::fromLocal8Bit(commandLine.readAll()).split(QChar(0), Qt::SkipEmptyParts).mid(1);
    lines.append(QDir::currentPath());
    record.write(lines.join(u'\n').toUtf8());
    record.close();
    return record.rename(RelaunchRecordPath()) ? 0 : 5;
}

} // namespace

class tst_ElevationHelper : public QObject
{
    Q_OBJECT

private slots:
    void launchMarkers_data();
    void launchMarkers();
    void restartSelfStartsARelayCopy();
    void noProcessIsElevatedAndTheRelaunchFails();
};

void tst_ElevationHelper::launchMarkers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hasRestartRelay");
    QTest::addColumn<QStringList>("stripped");

    QTest::newRow("none") << QStringList{} << false << QStringList{};
    QTest::newRow("capitals and one other argument")
        << QStringList{u"-ADMIN-RELAY"_qs, u"-r"_qs} << false << QStringList{u"-r"_qs};
    QTest::newRow("all four, order kept") << QStringList{u"a"_qs, u"-restart-relay"_qs,      u"-Deadmin-Relay"_qs,
                                                         u"b"_qs, u"-autostart-elevated"_qs, u"-admin-relay"_qs}
                                          << true << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("restart relay in capitals") << QStringList{u"-RESTART-RELAY"_qs} << true << QStringList{};
    QTest::newRow("near misses are kept")
        << QStringList{u"restart-relay"_qs, u"-restart-relay "_qs, u"--restart-relay"_qs} << false
        << QStringList{u"restart-relay"_qs, u"-restart-relay "_qs, u"--restart-relay"_qs};
    // U+0130 folds to "i" in a general case fold; only ASCII case is ignored.
    QTest::newRow("no non-ASCII fold") << QStringList{u"-admİn-relay"_qs} << false << QStringList{u"-admİn-relay"_qs};
}

void tst_ElevationHelper::launchMarkers()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hasRestartRelay);
    QFETCH(QStringList, stripped);
    QCOMPARE(ElevationHelper::HasLaunchMarker(arguments, ElevationHelper::RestartRelayMarker), hasRestartRelay);
    QCOMPARE(ElevationHelper::StripLaunchMarkers(arguments), stripped);
}

void tst_ElevationHelper::restartSelfStartsARelayCopy()
{
    QCOMPARE(ElevationHelper::ResolveExecutablePath(), QCoreApplication::applicationFilePath());

    qputenv("TAMRIX_TEST_SCENARIO", "relaunched");
    const bool started = ElevationHelper::TryRestartSelf();
    qunsetenv("TAMRIX_TEST_SCENARIO");
    QVERIFY(started);

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(RelaunchRecordPath()), 10000);
    QFile record(RelaunchRecordPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(record.readAll()).split(u'\n'),
             (QStringList{u"-restart-relay"_qs, QCoreApplication::applicationDirPath()}));
}

void tst_ElevationHelper::noProcessIsElevatedAndTheRelaunchFails()
{
    // Also for a process of root, as tests may run: key grabs and input
    // reading need no rights on this desktop.
    const Tamrix::Test::LogWatch log;
    QVERIFY(!ElevationHelper::IsElevated());
    QVERIFY(!ElevationHelper::IsElevated());
    QCOMPARE(log.Lines(), QStringList{u"INFO ElevationHelper: 当前权限级别 = 普通"_qs});

    const Tamrix::Test::LogWatch relaunch;
    QString error = u"stale"_qs;
    QCOMPARE(ElevationHelper::TryRestartElevated(error), ElevationHelper::RestartElevatedResult::Failed);
    QCOMPARE(error, u"当前桌面不支持管理员模式"_qs);
    QCOMPARE(relaunch.Lines(), QStringList{u"WARN ElevationHelper.TryRestartElevated: 当前桌面不支持管理员模式"_qs});
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_ElevationHelper, RunScenario)
#include "tst_ElevationHelper.moc"
