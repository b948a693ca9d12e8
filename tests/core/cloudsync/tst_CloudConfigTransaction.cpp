#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"

#include "core/cloudsync/CloudSyncErrors.h"
#include "core/settings/SecretProtector.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using Ostrane::Core::SecretProtector;
using Ostrane::Core::CloudSync::CloudConfigTransaction;
using Ostrane::Core::CloudSync::CloudIoError;
using Ostrane::Core::CloudSync::CloudSnapshot;
using Files = QMap<QString, QByteArray>;

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

unsigned ModeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

const QString LocalSecret = u"sk-local-secret-7f3a"_qs;
const QString CloudSecret = u"sk-cloud-secret-91c2"_qs;
const QString DavSecret = u"dav-local-secret-55d0"_qs;

// A device's four files (shortcuts.ini only when asked), its secrets
// protected as the settings store keeps them.
void MakeLocal(const QDir& folder, bool withShortcuts)
{
    const SecretProtector protector;
    const QString settings = u"# Tamrix settings\r\nThemeMode=浅色\r\nSaveDirectory=/home/me\r\nWebDavPassword="_qs +
                             protector.Protect(DavSecret) + u"\r\nAiApiKey="_qs + protector.Protect(LocalSecret) +
                             u"\r\n"_qs;
    Write(folder.filePath(u"settings.ini"_qs), settings.toUtf8());
    Write(folder.filePath(u"actions.ini"_qs), "# Tamrix actions v6 \xE2\x80\x94 x\r\n");
    if (withShortcuts)
        Write(folder.filePath(u"shortcuts.ini"_qs), "# Tamrix shortcuts v1\r\nshortcut\tpin\t2\t80\r\n");
    Write(folder.filePath(u"record_presets.ini"_qs), "# Tamrix record presets v1\n[Standard]\nFps=24\n");
}

CloudSnapshot Cloud()
{
    return CloudSnapshot({u"ThemeMode=暗色\nAiApiKey="_qs + CloudSecret + u"\nSaveDirectory=/cloud\n"_qs,
                          u"# Tamrix actions v5\n"_qs, u"# Tamrix shortcuts v1\nshortcut\tcopy\t2\t67\n"_qs,
                          u"# Tamrix record presets v1\n[Standard]\nFps=30\n"_qs},
                         true);
}

Files LiveFiles(const QDir& folder)
{
    Files files;
    for (const QString& name : CloudSnapshot::SyncedFileNames())
        files.insert(name, Read(folder.filePath(name)));
    return files;
}

// Files under the folder that hold one of the plain secrets.
QStringList HoldingPlainSecrets(const QString& folder)
{
    QStringList holding;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray bytes = Read(path);
        for (const QString& secret : {LocalSecret, CloudSecret, DavSecret}) {
            if (bytes.contains(secret.toUtf8()))
                holding.append(path);
        }
    }
    return holding;
}

} // namespace

class tst_CloudConfigTransaction : public QObject
{
    Q_OBJECT

private slots:
    void atomicWriteCreatesFolderAndLeavesNoTemporary();
    void atomicWriteKeepsTheTargetMode();
    void nonTransientFailureIsNotRetried();
    void danglingLinkIsReplacedAtOnce();
    void recoverRestoresEveryFileFromItsCopy();
    void recoverWithoutMarkerTouchesNothing();
    void transientFailuresAreRetried_data();
    void transientFailuresAreRetried();
    void applyRefusesAChangedConfiguration();
    void applyInstallsAndKeepsItsCopies();
    void applyFailureRollsBackAtOnce();
    void killedApplyIsRolledBackAtTheNextStart();
    void cleanup();

private:
    QTemporaryDir m_dir{Tamrix::Test::ScratchPath(u"tx-XXXXXX"_qs)};
};

void tst_CloudConfigTransaction::atomicWriteCreatesFolderAndLeavesNoTemporary()
{
    const QString path = m_dir.filePath(u"a/b/settings.ini"_qs);
    CloudConfigTransaction::AtomicWrite(path, u"# Tamrix settings\r\nKey=值\r\n"_qs);
    QCOMPARE(Read(path), QByteArray("# Tamrix settings\r\nKey=\xE5\x80\xBC\r\n"));
    QVERIFY(!QFileInfo::exists(path + u".new"_qs));
    struct stat info
    {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
}

void tst_CloudConfigTransaction::atomicWriteKeepsTheTargetMode()
{
    const QString path = m_dir.filePath(u"mode.ini"_qs);
    Write(path, "old");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    CloudConfigTransaction::AtomicWrite(path, u"new"_qs);
    struct stat info
    {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0640u);
    QCOMPARE(Read(path), QByteArray("new"));
}

void tst_CloudConfigTransaction::nonTransientFailureIsNotRetried()
{
    int sleeps = 0;
    CloudConfigTransaction::SetSleepForTesting([&sleeps](std::chrono::milliseconds) { ++sleeps; });
    const QString target = m_dir.filePath(u"occupied"_qs);
    QVERIFY(QDir().mkpath(target + u"/child"_qs)); // a non-empty folder cannot be replaced by a file
    const QString source = m_dir.filePath(u"source.tmp"_qs);
    Write(source, "x");
    QVERIFY_THROWS_EXCEPTION(std::system_error, CloudConfigTransaction::ReplaceFile(source, target));
    QCOMPARE(sleeps, 0);
    QCOMPARE(Read(source), QByteArray("x"));
}

void tst_CloudConfigTransaction::danglingLinkIsReplacedAtOnce()
{
    int sleeps = 0;
    CloudConfigTransaction::SetSleepForTesting([&sleeps](std::chrono::milliseconds) { ++sleeps; });
    const QString target = m_dir.filePath(u"dangling.ini"_qs);
    QVERIFY(QFile::link(m_dir.filePath(u"nowhere"_qs), target));
    CloudConfigTransaction::AtomicWrite(target, u"content"_qs);
    QCOMPARE(Read(target), QByteArray("content"));
    QCOMPARE(sleeps, 0);
}

void tst_CloudConfigTransaction::recoverRestoresEveryFileFromItsCopy()
{
    const QDir settings(m_dir.filePath(u"recover"_qs));
    const QDir transaction(CloudConfigTransaction::TransactionPath(settings.path()));
    const QStringList& files = CloudSnapshot::SyncedFileNames();
    // Interrupted after two of four files were installed; shortcuts.ini did not
    // exist before the apply.
    Write(transaction.filePath(u"0.before"_qs), "settings-old\r\n");
    Write(transaction.filePath(u"1.before"_qs), "actions-old");
    Write(transaction.filePath(u"3.before"_qs), "presets-old");
    Write(transaction.filePath(u"pending"_qs), "rollback");
    Write(settings.filePath(files[0]), "settings-new");
    Write(settings.filePath(files[1]), "actions-new");
    Write(settings.filePath(files[2]), "shortcuts-new");

    CloudConfigTransaction::Recover(settings.path());

    QCOMPARE(Read(settings.filePath(files[0])), QByteArray("settings-old\r\n"));
    QCOMPARE(Read(settings.filePath(files[1])), QByteArray("actions-old"));
    QVERIFY(!QFileInfo::exists(settings.filePath(files[2])));
    QCOMPARE(Read(settings.filePath(files[3])), QByteArray("presets-old"));
    QVERIFY(!QFileInfo::exists(transaction.filePath(u"pending"_qs)));
    QVERIFY(QFileInfo::exists(transaction.filePath(u"0.before"_qs)));
}

void tst_CloudConfigTransaction::recoverWithoutMarkerTouchesNothing()
{
    const QDir settings(m_dir.filePath(u"quiet"_qs));
    const QDir transaction(CloudConfigTransaction::TransactionPath(settings.path()));
    Write(transaction.filePath(u"0.before"_qs), "old");
    Write(settings.filePath(u"settings.ini"_qs), "current");
    CloudConfigTransaction::Recover(settings.path());
    QCOMPARE(Read(settings.filePath(u"settings.ini"_qs)), QByteArray("current"));
}

void tst_CloudConfigTransaction::cleanup()
{
    CloudConfigTransaction::SetSleepForTesting(
        [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); });
    CloudConfigTransaction::SetReplaceFailureForTesting({});
}

void tst_CloudConfigTransaction::transientFailuresAreRetried_data()
{
    QTest::addColumn<QList<int>>("failures");
    QTest::addColumn<QList<int>>("sleeps");
    QTest::addColumn<int>("error");
    QTest::newRow("busy three times") << QList<int>{EBUSY, EBUSY, EBUSY} << QList<int>{10, 20, 30} << 0;
    QTest::newRow("access denied, then permission") << QList<int>{EACCES, EPERM} << QList<int>{10, 20} << 0;
    QTest::newRow("held for good") << QList<int>(7, ETXTBSY) << QList<int>{10, 20, 30, 40, 50, 60} << ETXTBSY;
    QTest::newRow("not transient") << QList<int>{ENOSPC} << QList<int>{} << ENOSPC;
}

void tst_CloudConfigTransaction::transientFailuresAreRetried()
{
    QFETCH(QList<int>, failures);
    QFETCH(QList<int>, sleeps);
    QFETCH(int, error);
    QList<int> slept;
    CloudConfigTransaction::SetSleepForTesting(
        [&slept](std::chrono::milliseconds duration) { slept.append(int(duration.count())); });
    CloudConfigTransaction::SetReplaceFailureForTesting(
        [&failures](int attempt) { return attempt < failures.size() ? failures[attempt] : 0; });
    const QString target = m_dir.filePath(u"retry/target.ini"_qs);
    const QString source = target + u".tmp"_qs;
    Write(target, "old");
    Write(source, "new");
    int thrown = 0;
    try {
        CloudConfigTransaction::ReplaceFile(source, target);
    } catch (const std::system_error& failure) {
        thrown = failure.code().value();
    }
    QCOMPARE(thrown, error);
    QCOMPARE(slept, sleeps);
    QCOMPARE(Read(target), error ? QByteArray("old") : QByteArray("new"));
}

void tst_CloudConfigTransaction::applyRefusesAChangedConfiguration()
{
    const QDir folder(m_dir.filePath(u"changed"_qs));
    MakeLocal(folder, true);
    const QString seen = CloudSnapshot::Capture(folder.path(), true).Hash();
    Write(folder.filePath(u"record_presets.ini"_qs), "# Tamrix record presets v1\n[Standard]\nFps=60\n");
    const Files before = LiveFiles(folder);
    try {
        CloudConfigTransaction::Apply(folder.path(), Cloud(), seen);
        QFAIL("applied over a changed configuration");
    } catch (const CloudIoError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"本机配置已经变化，请重新同步。"_qs);
    }
    QCOMPARE(LiveFiles(folder), before);
    QVERIFY(!QFileInfo::exists(folder.filePath(u"cloud-sync"_qs)));
}

void tst_CloudConfigTransaction::applyInstallsAndKeepsItsCopies()
{
    const QDir folder(m_dir.filePath(u"applied"_qs));
    MakeLocal(folder, true);
    const Files before = LiveFiles(folder);
    const CloudSnapshot cloud = Cloud();
    QList<int> installed;
    CloudConfigTransaction::Apply(folder.path(), cloud, CloudSnapshot::Capture(folder.path(), true).Hash(),
                                  [&installed](int index) { installed.append(index); });

    QCOMPARE(installed, (QList<int>{0, 1, 2, 3}));
    // The cloud's configuration, with this device's own folder and WebDAV password.
    QCOMPARE(CloudSnapshot::Capture(folder.path(), true).Hash(), cloud.Hash());
    const QString settings = QString::fromUtf8(Read(folder.filePath(u"settings.ini"_qs)));
    QVERIFY(settings.contains(u"savedirectory=/home/me\n"_qs));
    QVERIFY(settings.contains(u"webdavpassword=dp:"_qs));
    QVERIFY(settings.contains(u"aiapikey=dp:"_qs));
    QCOMPARE(Read(folder.filePath(u"shortcuts.ini"_qs)), QByteArray("# Tamrix shortcuts v1\nshortcut\tcopy\t2\t67\n"));

    const QDir transaction(CloudConfigTransaction::TransactionPath(folder.path()));
    for (int index = 0; index < 4; ++index) {
        const QString name = CloudSnapshot::SyncedFileNames()[index];
        const QString beforeCopy = transaction.filePath(QString::number(index) + u".before"_qs);
        const QString afterCopy = transaction.filePath(QString::number(index) + u".after"_qs);
        QCOMPARE(Read(beforeCopy), before[name]);
        QCOMPARE(Read(afterCopy), Read(folder.filePath(name)));
        QCOMPARE(ModeOf(beforeCopy), 0600u);
        QCOMPARE(ModeOf(afterCopy), 0600u);
        QVERIFY(!QFileInfo::exists(folder.filePath(name + u".sync"_qs)));
    }
    QVERIFY(!QFileInfo::exists(transaction.filePath(u"pending"_qs)));
    QCOMPARE(ModeOf(folder.filePath(u"cloud-sync"_qs)), 0700u);
    QCOMPARE(ModeOf(transaction.path()), 0700u);
    QCOMPARE(HoldingPlainSecrets(folder.path()), QStringList());
}

void tst_CloudConfigTransaction::applyFailureRollsBackAtOnce()
{
    const QDir folder(m_dir.filePath(u"failed"_qs));
    MakeLocal(folder, false);
    const Files before = LiveFiles(folder);
    try {
        CloudConfigTransaction::Apply(folder.path(), Cloud(), CloudSnapshot::Capture(folder.path(), true).Hash(),
                                      [](int index) {
                                          if (index == 1)
                                              throw std::system_error(ENOSPC, std::generic_category(), "disk full");
                                      });
        QFAIL("the failure was swallowed");
    } catch (const std::system_error& error) {
        QCOMPARE(error.code().value(), ENOSPC);
    }
    QCOMPARE(LiveFiles(folder), before);
    QVERIFY(!QFileInfo::exists(QDir(CloudConfigTransaction::TransactionPath(folder.path())).filePath(u"pending"_qs)));
    QCOMPARE(HoldingPlainSecrets(folder.path()), QStringList());
}

void tst_CloudConfigTransaction::killedApplyIsRolledBackAtTheNextStart()
{
    const QDir folder(m_dir.filePath(u"killed"_qs));
    MakeLocal(folder, false);
    const Files before = LiveFiles(folder);
    const QString hash = CloudSnapshot::Capture(folder.path(), true).Hash();
    const CloudSnapshot cloud = Cloud();

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        try {
            CloudConfigTransaction::Apply(folder.path(), cloud, hash, [](int index) {
                if (index == 1)
                    ::raise(SIGKILL);
            });
        } catch (...) {
        }
        ::_exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGKILL);

    const QString pending = QDir(CloudConfigTransaction::TransactionPath(folder.path())).filePath(u"pending"_qs);
    QVERIFY(QFileInfo::exists(pending));
    QVERIFY(LiveFiles(folder) != before);
    QCOMPARE(Read(folder.filePath(u"shortcuts.ini"_qs)), QByteArray("<missing>"));

    CloudConfigTransaction::Recover(folder.path());
    QCOMPARE(LiveFiles(folder), before);
    QVERIFY(!QFileInfo::exists(pending));
    QCOMPARE(HoldingPlainSecrets(folder.path()), QStringList());
}

QTEST_GUILESS_MAIN(tst_CloudConfigTransaction)
#include "tst_CloudConfigTransaction.moc"
