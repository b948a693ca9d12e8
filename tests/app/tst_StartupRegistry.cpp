// GLib's headers name struct fields "signals": they come before Qt's keywords.
#include <gio/gdesktopappinfo.h>

#include "app/StartupRegistry.h"
#include "base/logging/LogPrivacy.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/wait.h>

using Ostrane::App::StartupRegistry;
using Tamrix::Test::LogWatch;

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return permissions == QFileDevice::Permissions() || file.setPermissions(permissions);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Launches the entry as a desktop would and waits for the program to end;
// its exit status, or -1 when GLib refused the entry or the launch.
int LaunchThroughGLib(const QString& entryPath, QString& problem)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath).constData());
    if (info == nullptr) {
        problem = u"GLib did not accept the entry"_qs;
        return -1;
    }
    GPid pid = 0;
    GError* error = nullptr;
    const auto recordPid = [](GDesktopAppInfo*, GPid launched, gpointer data) { *static_cast<GPid*>(data) = launched; };
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        info, nullptr, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, recordPid, &pid, &error);
    g_object_unref(info);
    if (!launched || pid <= 0) {
        problem = error ? QString::fromUtf8(error->message) : u"no process"_qs;
        g_clear_error(&error);
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        problem = u"the program did not end normally"_qs;
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace

class tst_StartupRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void execValue_data();
    void execValue();
    void entryLaunchesTheProgramThroughGLib_data();
    void entryLaunchesTheProgramThroughGLib();
    void onWritesTheEntryOfThisExecutable();
    void offWithNothingToRemoveSucceeds();
    void unwritableFolderFails();
};

void tst_StartupRegistry::initTestCase()
{
    // Never the desktop's own autostart folder.
    QVERIFY(StartupRegistry::AutostartFolder().startsWith(Tamrix::Test::ScratchPath() + u'/'));
    QCOMPARE(StartupRegistry::AutostartFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/autostart"_qs);
}

void tst_StartupRegistry::execValue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/usr/bin/tamrix"_qs << u"\"/usr/bin/tamrix\""_qs;
    QTest::newRow("spaces and quote") << u"/opt/my apps/it's"_qs << u"\"/opt/my apps/it's\""_qs;
    QTest::newRow("double quote") << u"/a\"b"_qs << u"\"/a\\\\\"b\""_qs;
    QTest::newRow("dollar and backtick") << u"/$x/`y`"_qs << u"\"/\\\\$x/\\\\`y\\\\`\""_qs;
    // Escaped for the command line, then both backslashes doubled again.
    QTest::newRow("backslash") << u"/a\\b"_qs << u"\"/a\\\\\\\\b\""_qs;
    QTest::newRow("percent") << u"/100%/t"_qs << u"\"/100%%/t\""_qs;
    QTest::newRow("line break") << u"/a\nb\rc"_qs << u"\"/a\\nb\\rc\""_qs;
}

void tst_StartupRegistry::execValue()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(StartupRegistry::ExecValue(path), expected);
}

void tst_StartupRegistry::entryLaunchesTheProgramThroughGLib_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("program");
    // GLib refuses any program path holding "%", however it is written.
    QTest::newRow("spaces") << u"my programs"_qs << u"tam rix"_qs;
    QTest::newRow("dollar") << u"$HOME"_qs << u"tamrix$1"_qs;
    QTest::newRow("double quotes") << u"say \"hi\""_qs << u"tamrix\""_qs;
    QTest::newRow("backslashes") << u"back\\slash\\"_qs << u"\\tamrix\\n"_qs;
    QTest::newRow("backticks and quote") << u"`id`"_qs << u"it's; true"_qs;
    QTest::newRow("line break") << u"two\nlines"_qs << u"tamrix"_qs;
    QTest::newRow("all at once") << u"a \"$b\" `c` \\d"_qs << u"'e' \\\"$f\""_qs;
}

void tst_StartupRegistry::entryLaunchesTheProgramThroughGLib()
{
    QFETCH(QString, folder);
    QFETCH(QString, program);
    const QString root = Tamrix::Test::ScratchPath(u"launch/"_qs + QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(root + u'/' + folder));
    const QString path = root + u'/' + folder + u'/' + program;
    const QString record = root + u"/record.txt"_qs;
    // Records how it was started: the name it was run by and its argument count.
    QVERIFY(WriteFile(path, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$#\" > \"$TAMRIX_LAUNCH_RECORD\"\n",
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString entry = root + u"/tamrix.desktop"_qs;
    QVERIFY(WriteFile(entry, StartupRegistry::BuildDesktopEntry(path)));

    qputenv("TAMRIX_LAUNCH_RECORD", QFile::encodeName(record));
    QString problem;
    const int exitStatus = LaunchThroughGLib(entry, problem);
    qunsetenv("TAMRIX_LAUNCH_RECORD");
    QVERIFY2(exitStatus == 0, qPrintable(problem + u'\n' + QString::fromUtf8(ReadFile(entry))));
    QCOMPARE(QString::fromUtf8(ReadFile(record)), path + u"\n0\n"_qs);
}

void tst_StartupRegistry::onWritesTheEntryOfThisExecutable()
{
    const QString folder = Tamrix::Test::ScratchPath(u"on/made/here"_qs);
    const LogWatch log;
    QVERIFY(StartupRegistry::ApplyToKey(true, folder));
    const QString executable = QCoreApplication::applicationFilePath();
    QCOMPARE(ReadFile(folder + u"/tamrix.desktop"_qs),
             (u"[Desktop Entry]\nType=Application\nName=Tamrix\nExec=\""_qs + executable + u"\"\n"_qs).toUtf8());
    // Nothing else is left behind in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"tamrix.desktop"_qs});
    // The log keeps local paths out (a checkout under the temporary folder).
    QCOMPARE(log.Lines(),
             QStringList{u"INFO "_qs +
                         Ostrane::Core::LogPrivacy::Redact(
                             u"StartupRegistry.Apply: 已注册开机自启，项名=Tamrix, 路径=\""_qs + executable + u'"')});

    // Written again over the old one.
    QVERIFY(WriteFile(folder + u"/tamrix.desktop"_qs, "[Desktop Entry]\nExec=/old/tamrix -r x\n"));
    QVERIFY(StartupRegistry::ApplyToKey(true, folder));
    QCOMPARE(ReadFile(folder + u"/tamrix.desktop"_qs), StartupRegistry::BuildDesktopEntry(executable));
}

void tst_StartupRegistry::offWithNothingToRemoveSucceeds()
{
    const QString folder = Tamrix::Test::ScratchPath(u"off/absent"_qs);
    const LogWatch log;
    QVERIFY(StartupRegistry::ApplyToKey(false, folder));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(StartupRegistry::ApplyToKey(false, folder));
    // A dangling link in our entry's place is ours to remove.
    QVERIFY(QFile::link(folder + u"/gone.desktop"_qs, folder + u"/tamrix.desktop"_qs));
    QVERIFY(StartupRegistry::ApplyToKey(false, folder));
    QVERIFY(!QFileInfo(folder + u"/tamrix.desktop"_qs).isSymLink());
    QCOMPARE(log.Lines().filter(u"StartupRegistry.Apply: 已清除所有开机自启注册表项"_qs).size(), 3);
}

void tst_StartupRegistry::unwritableFolderFails()
{
    // A file where the folder should be.
    const QString folder = Tamrix::Test::ScratchPath(u"not-a-folder"_qs);
    QVERIFY(WriteFile(folder, "x"));
    const LogWatch log;
    QVERIFY(!StartupRegistry::ApplyToKey(true, folder));
    QVERIFY(log.Contains(u"ERROR"_qs, u"StartupRegistry.Apply failed."_qs));
    QCOMPARE(ReadFile(folder), QByteArray("x"));
}

QTEST_GUILESS_MAIN(tst_StartupRegistry)
#include "tst_StartupRegistry.moc"
