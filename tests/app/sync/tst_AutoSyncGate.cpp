#include "app/sync/AutoSyncGate.h"

#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::App::AutoSyncGate;
using Ostrane::Core::AppSettings;
using Ostrane::Core::CloudSync::CloudConfigTransaction;
using Ostrane::Core::CloudSync::CloudSnapshot;

Q_DECLARE_METATYPE(AutoSyncGate::State)

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_AutoSyncGate : public QObject
{
    Q_OBJECT

private slots:
    void guards_data();
    void guards();
    void appliesTheSnapshotAndReloadsTheSettings();
    void changedLocalFilesRefuseAndWriteNothing();

private:
    static QString Folder() { return AppSettings::SettingsDirectory(); }
    static QString Path(const QString& name) { return QDir(Folder()).filePath(name); }
};

void tst_AutoSyncGate::guards_data()
{
    QTest::addColumn<AutoSyncGate::State>("state");
    QTest::addColumn<bool>("canApplyNow");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("userChosen");

    const AutoSyncGate::State quiet;
    const auto with = [quiet](auto change) {
        AutoSyncGate::State state = quiet;
        change(state);
        return state;
    };
    QTest::newRow("quiet") << quiet << true << true << true;
    QTest::newRow("exiting") << with([](auto& s) { s.Exiting = true; }) << true << false << false;
    QTest::newRow("capture") << with([](auto& s) { s.CaptureRunning = true; }) << false << false << false;
    QTest::newRow("recording") << with([](auto& s) { s.RecordingRunning = true; }) << false << false << false;
    QTest::newRow("a script") << with([](auto& s) { s.RunningScripts = 1; }) << false << false << false;
    QTest::newRow("two scripts") << with([](auto& s) { s.RunningScripts = 2; }) << false << false << false;
    QTest::newRow("settings open") << with([](auto& s) { s.SettingsWindowOpen = true; }) << false << false << true;
    QTest::newRow("settings open, manual transfer") << with([](auto& s) {
        s.SettingsWindowOpen = true;
        s.ManualCloudTransfer = true;
    }) << false << false << false;
    QTest::newRow("settings open, script too") << with([](auto& s) {
        s.SettingsWindowOpen = true;
        s.RunningScripts = 1;
    }) << false << false << false;
}

void tst_AutoSyncGate::guards()
{
    QFETCH(AutoSyncGate::State, state);
    QFETCH(bool, canApplyNow);
    QFETCH(bool, automatic);
    QFETCH(bool, userChosen);
    QCOMPARE(AutoSyncGate::CanApplyNow(state), canApplyNow);
    QCOMPARE(AutoSyncGate::MayApply(state, false), automatic);
    QCOMPARE(AutoSyncGate::MayApply(state, true), userChosen);
}

void tst_AutoSyncGate::appliesTheSnapshotAndReloadsTheSettings()
{
    std::shared_ptr<AppSettings> local = AppSettings::Load();
    local->ThemeMode = u"浅色"_qs;
    QVERIFY(local->Save());
    QFile::remove(Path(u"actions.ini"_qs));
    const QString localHash = CloudSnapshot::Capture(Folder(), true).Hash();
    QString cloudSettings = QString::fromUtf8(ReadFile(Path(u"settings.ini"_qs)));
    QVERIFY(cloudSettings.contains(u"ThemeMode=浅色"_qs));
    cloudSettings.replace(u"ThemeMode=浅色"_qs, u"ThemeMode=暗色"_qs);

    const CloudSnapshot cloud({cloudSettings, u"# Tamrix actions v6\n"_qs, QString(), QString()}, true);
    AutoSyncGate::ApplyUnderLock(Folder(), cloud, localHash, true);

    // Installed in the canonical form (keys lower-cased), which the settings
    // store reads alike and may write back in its own.
    QVERIFY(QString::fromUtf8(ReadFile(Path(u"settings.ini"_qs))).contains(u"thememode=暗色"_qs, Qt::CaseInsensitive));
    QCOMPARE(ReadFile(Path(u"actions.ini"_qs)), QByteArray("# Tamrix actions v6\n"));
    QCOMPARE(AppSettings::Current()->ThemeMode, u"暗色"_qs);
    QVERIFY(!QFile::exists(QDir(CloudConfigTransaction::TransactionPath(Folder())).filePath(u"pending"_qs)));
}

void tst_AutoSyncGate::changedLocalFilesRefuseAndWriteNothing()
{
    QVERIFY(QDir().mkpath(Folder()));
    WriteFile(Path(u"settings.ini"_qs), "# Tamrix settings\nThemeMode=浅色\n");
    const QString seen = CloudSnapshot::Capture(Folder(), true).Hash();
    // Edited after the engine looked.
    WriteFile(Path(u"settings.ini"_qs), "# Tamrix settings\nThemeMode=跟随系统\n");
    QDir(CloudConfigTransaction::TransactionPath(Folder())).removeRecursively();

    const CloudSnapshot cloud({u"ThemeMode=暗色\n"_qs, QString(), QString(), QString()}, true);
    try {
        AutoSyncGate::ApplyUnderLock(Folder(), cloud, seen, true);
        QFAIL("applied over a changed configuration");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), AutoSyncGate::LocalChangedError);
    }
    QCOMPARE(ReadFile(Path(u"settings.ini"_qs)), QByteArray("# Tamrix settings\nThemeMode=跟随系统\n"));
    QVERIFY(!QDir(CloudConfigTransaction::TransactionPath(Folder())).exists());
}

QTEST_GUILESS_MAIN(tst_AutoSyncGate)
#include "tst_AutoSyncGate.moc"
