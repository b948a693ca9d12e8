#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <system_error>

using Ostrane::Core::CloudSync::CloudConfigTransaction;
using Ostrane::Core::CloudSync::CloudSnapshot;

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

QTEST_GUILESS_MAIN(tst_CloudConfigTransaction)
#include "tst_CloudConfigTransaction.moc"
