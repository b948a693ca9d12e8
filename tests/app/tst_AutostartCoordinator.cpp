#include "app/AutostartCoordinator.h"
#include "app/StartupRegistry.h"
#include "core/settings/AppSettings.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::App::AutostartCoordinator;
using Ostrane::App::StartupRegistry;
using Ostrane::Core::AppSettings;
using Tamrix::Test::LogWatch;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_AutostartCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsRunOnStartupAndLeavesOtherEntries();
    void noSettingsIsAFailure();
};

void tst_AutostartCoordinator::initTestCase()
{
    // The test's own XDG_CONFIG_HOME, never the desktop's.
    QVERIFY(StartupRegistry::AutostartFolder().startsWith(Tamrix::Test::ScratchPath() + u'/'));
}

void tst_AutostartCoordinator::followsRunOnStartupAndLeavesOtherEntries()
{
    const QDir folder(StartupRegistry::AutostartFolder());
    QVERIFY(QDir().mkpath(folder.path()));
    // The user's own login script that runs this program, and another
    // program's entry whose name starts alike: neither is ours.
    const QMap<QString, QByteArray> others{
        {u"tamrix-script.desktop"_qs, "[Desktop Entry]\nType=Application\nName=Mine\nExec=tamrix -r "
                                      "\"Tamrix.screenShot('Pin');\"\n"},
        {u"tamrixlike.desktop"_qs, "[Desktop Entry]\nType=Application\nName=Other\nExec=/opt/Tamrix.exe\n"}};
    for (auto other = others.cbegin(); other != others.cend(); ++other)
        QVERIFY(WriteFile(folder.filePath(other.key()), other.value()));

    AppSettings settings;
    const QString entry = folder.filePath(u"tamrix.desktop"_qs);
    const QByteArray expected = StartupRegistry::BuildDesktopEntry(QCoreApplication::applicationFilePath());
    // Admin mode changes nothing here: no process is elevated.
    settings.RunAsAdmin = true;
    for (const bool on : {true, false, true, false, false}) {
        settings.RunOnStartup = on;
        const LogWatch log;
        QVERIFY(AutostartCoordinator::Apply(&settings));
        QCOMPARE(ReadFile(entry), on ? expected : QByteArray());
        QCOMPARE(QFile::exists(entry), on);
        QCOMPARE(log.Entries().size(), 1);
        for (auto other = others.cbegin(); other != others.cend(); ++other)
            QCOMPARE(ReadFile(folder.filePath(other.key())), other.value());
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 others.size() + (on ? 1 : 0));
    }
}

void tst_AutostartCoordinator::noSettingsIsAFailure()
{
    QVERIFY(!AutostartCoordinator::Apply(nullptr));
}

QTEST_GUILESS_MAIN(tst_AutostartCoordinator)
#include "tst_AutostartCoordinator.moc"
