#include "core/recording/TempSpace.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <ctime>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using Ostrane::Core::TempSpace;

namespace {

const QDateTime StartTime(QDate(2026, 3, 14), QTime(9, 26, 53));

bool MakeFolder(const QString& path, const QStringList& files = {})
{
    if (!QDir().mkpath(path))
        return false;
    for (const QString& name : files) {
        QFile file(path + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("data") != 4)
            return false;
    }
    return true;
}

bool SetAge(const QString& path, double hours)
{
    const time_t when = std::time(nullptr) - time_t(hours * 3600);
    const utimbuf times{when, when};
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

// A file that cannot be deleted, so neither can its folder: immutable for
// root, in a read-only folder for anyone else.
class LockedFile
{
public:
    explicit LockedFile(const QString& folder)
        : m_folder(folder)
        , m_file(folder + QStringLiteral("/locked.bin"))
    {
        MakeFolder(folder, {QStringLiteral("locked.bin")});
        if (::geteuid() == 0)
            m_locked = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_file}) == 0;
        else
            m_locked = ::chmod(QFile::encodeName(folder).constData(), 0500) == 0;
    }
    ~LockedFile()
    {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_file});
        else
            ::chmod(QFile::encodeName(m_folder).constData(), 0700);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsLocked() const { return m_locked && !QFile::remove(m_file); }

private:
    QString m_folder;
    QString m_file;
    bool m_locked = false;
};

} // namespace

class tst_TempSpace : public QObject
{
    Q_OBJECT

private slots:
    void readingTheRootCreatesNothing();
    void sessionFoldersAreNamedByTheirSecond();
    void deleteNowTakesOnlySessionFolders_data();
    void deleteNowTakesOnlySessionFolders();
    void aFolderThatCannotBeRemovedFailsQuietly();
    void deleteDelayedReturnsAtOnce();
    void sweepDeletesWhatIsOlderThanADay();
    void sweepEndsSilentlyOnARootItCannotList_data();
    void sweepEndsSilentlyOnARootItCannotList();
    void cleanup();
};

void tst_TempSpace::cleanup()
{
    const QString root = TempSpace::Root();
    if (QFileInfo(root).isSymLink() || QFileInfo(root).isFile())
        QFile::remove(root);
    else
        QDir(root).removeRecursively();
}

void tst_TempSpace::readingTheRootCreatesNothing()
{
    const QString root = TempSpace::Root();
    QCOMPARE(root, QDir::tempPath() + QStringLiteral("/Tamrix-") + QString::number(::geteuid()) + u"/rec"_qs);
    QVERIFY(!QFileInfo::exists(root));
    TempSpace::SweepOnStartup();
    QVERIFY(!QFileInfo::exists(root));
}

void tst_TempSpace::sessionFoldersAreNamedByTheirSecond()
{
    const auto fixed = [] { return StartTime; };
    const QString root = TempSpace::Root();
    QCOMPARE(TempSpace::CreateSessionDir(fixed), root + u"/20260314-092653"_qs);
    QCOMPARE(TempSpace::CreateSessionDir(fixed), root + u"/20260314-092653_1"_qs);
    QCOMPARE(TempSpace::CreateSessionDir(fixed), root + u"/20260314-092653_2"_qs);
    struct stat info
    {};
    QCOMPARE(::stat(QFile::encodeName(root + u"/20260314-092653_2"_qs).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QVERIFY(QDir(root + u"/20260314-092653_2"_qs).isEmpty());

    // The clock is read again for every candidate name.
    int reads = 0;
    const auto ticking = [&reads] { return StartTime.addSecs(reads++); };
    QCOMPARE(TempSpace::CreateSessionDir(ticking), root + u"/20260314-092654_1"_qs);
    QCOMPARE(reads, 2);
}

void tst_TempSpace::deleteNowTakesOnlySessionFolders_data()
{
    QTest::addColumn<QString>("target"); // relative to the scratch folder; $ROOT is the root
    QTest::addColumn<bool>("deleted");
    QTest::newRow("session folder") << u"$ROOT/20260314-092653"_qs << true;
    QTest::newRow("folder outside") << u"outside"_qs << false;
    QTest::newRow("folder deeper inside") << u"$ROOT/20260314-092653/nested"_qs << false;
    QTest::newRow("link inside to a folder outside") << u"$ROOT/link"_qs << false;
    QTest::newRow("the root itself") << u"$ROOT"_qs << false;
    QTest::newRow("parent step") << u"$ROOT/20260314-092653/../../rec"_qs << false;
}

void tst_TempSpace::deleteNowTakesOnlySessionFolders()
{
    QFETCH(QString, target);
    QFETCH(bool, deleted);
    const QString root = TempSpace::Root();
    const QString session = TempSpace::CreateSessionDir([] { return StartTime; });
    QVERIFY(MakeFolder(session + u"/nested"_qs, {u"segment_0.ts"_qs}));
    const QString outside = Tamrix::Test::ScratchPath(u"outside"_qs);
    QVERIFY(MakeFolder(outside, {u"keep.txt"_qs}));
    QVERIFY(QFile::link(outside, root + u"/link"_qs));

    const QString path = target.startsWith(u"$ROOT"_qs) ? root + target.mid(5) : Tamrix::Test::ScratchPath(target);
    const Tamrix::Test::LogWatch log;
    TempSpace::DeleteNow(path);
    QCOMPARE(!QFileInfo::exists(path), deleted);
    QVERIFY(QFile::exists(outside + u"/keep.txt"_qs));
    QCOMPARE(log.Contains(u"WARN"_qs, u"TempSpace.DeleteNow:"_qs), !deleted);
    QDir(outside).removeRecursively();
}

void tst_TempSpace::aFolderThatCannotBeRemovedFailsQuietly()
{
    const QString session = TempSpace::CreateSessionDir();
    const LockedFile locked(session + u"/busy"_qs);
    if (!locked.IsLocked())
        QSKIP("this file system cannot make a file undeletable");
    TempSpace::DeleteNow(session);
    QVERIFY(QFileInfo::exists(session));
}

void tst_TempSpace::deleteDelayedReturnsAtOnce()
{
    const auto clock = [] { return StartTime; };
    const QString later = TempSpace::CreateSessionDir(clock);
    const QString soon = TempSpace::CreateSessionDir(clock);
    const QString gone = TempSpace::Root() + u"/19990101-000000"_qs;

    const QFuture<void> waiting = TempSpace::DeleteDelayed(later, 600000);
    QVERIFY(!waiting.isFinished());
    QVERIFY(QFileInfo::exists(later));

    const Tamrix::Test::LogWatch log;
    const QFuture<void> deleting = TempSpace::DeleteDelayed(soon, 0);
    const QFuture<void> nothing = TempSpace::DeleteDelayed(gone, 0);
    QTRY_VERIFY_WITH_TIMEOUT(deleting.isFinished() && nothing.isFinished(), 30000);
    QVERIFY(!QFileInfo::exists(soon));
    QVERIFY(log.Messages(u"WARN"_qs).isEmpty());
    QVERIFY(QFileInfo::exists(later));
}

void tst_TempSpace::sweepDeletesWhatIsOlderThanADay()
{
    const QString root = TempSpace::Root();
    // "a-busy" comes first in the listing: its failure must not end the sweep.
    const LockedFile locked(root + u"/a-busy/inner"_qs);
    if (!locked.IsLocked())
        QSKIP("this file system cannot make a file undeletable");
    QVERIFY(MakeFolder(root + u"/old"_qs, {u"segment_0.ts"_qs}));
    QVERIFY(MakeFolder(root + u"/young"_qs, {u"segment_0.ts"_qs}));
    QVERIFY(MakeFolder(root + u"/clipboard"_qs, {u"clip.mp4"_qs}));
    QVERIFY(SetAge(root + u"/a-busy"_qs, 25));
    QVERIFY(SetAge(root + u"/old"_qs, 25));
    QVERIFY(SetAge(root + u"/young"_qs, 23));
    QVERIFY(SetAge(root + u"/clipboard"_qs, 30));

    TempSpace::SweepOnStartup();
    QVERIFY(!QFileInfo::exists(root + u"/old"_qs));
    QVERIFY(!QFileInfo::exists(root + u"/clipboard"_qs));
    QVERIFY(QFileInfo::exists(root + u"/young/segment_0.ts"_qs));
    QVERIFY(QFileInfo::exists(root + u"/a-busy/inner/locked.bin"_qs));
}

void tst_TempSpace::sweepEndsSilentlyOnARootItCannotList_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::newRow("root is a file") << false;
    QTest::newRow("root is a link to another folder") << true;
}

void tst_TempSpace::sweepEndsSilentlyOnARootItCannotList()
{
    QFETCH(bool, asLink);
    const QString root = TempSpace::Root();
    QVERIFY(QDir().mkpath(QFileInfo(root).path()));
    const QString elsewhere = Tamrix::Test::ScratchPath(u"elsewhere"_qs);
    QVERIFY(MakeFolder(elsewhere + u"/old"_qs, {u"keep.txt"_qs}));
    QVERIFY(SetAge(elsewhere + u"/old"_qs, 48));
    if (asLink) {
        QVERIFY(QFile::link(elsewhere, root));
    } else {
        QFile file(root);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TempSpace::SweepOnStartup();
    QVERIFY(QFile::exists(elsewhere + u"/old/keep.txt"_qs));
    if (asLink) {
        TempSpace::DeleteNow(root + u"/old"_qs);
        QVERIFY(QFile::exists(elsewhere + u"/old/keep.txt"_qs));
    }
    QDir(elsewhere).removeRecursively();
}

QTEST_GUILESS_MAIN(tst_TempSpace)
#include "tst_TempSpace.moc"
