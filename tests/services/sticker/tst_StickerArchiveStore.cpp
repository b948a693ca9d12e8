#include "base/util/JsonTree.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/sticker/StickerArchiveStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <csignal>
#include <limits>

using Ostrane::Core::JsonTree;
using Ostrane::Platform::UiDispatcher;
using Ostrane::Services::StickerArchive;
using Ostrane::Services::StickerArchiveStore;
using Tamrix::Test::LogWatch;
using Store = StickerArchiveStore;

namespace {

StickerArchive Archive(const QString& id, int x = 10)
{
    StickerArchive a;
    a.HistoryId = id;
    a.Kind = u"image"_qs;
    a.ClosedAt = QDateTime::fromMSecsSinceEpoch(1767268800000LL);
    a.State.X = x;
    a.State.W = 200;
    a.State.H = 100;
    return a;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString HistoryPath(const QString& relative)
{
    return Ostrane::Core::AppSettings::SettingsDirectory() + u"/history/"_qs + relative;
}

QStringList IdsOf(const QList<StickerArchive>& archives)
{
    QStringList ids;
    for (const StickerArchive& a : archives)
        ids.append(a.HistoryId);
    return ids;
}

void SetOpen(const QList<StickerArchive>& archives)
{
    Store::SetOpenStickerSource([archives] {
        Store::SnapshotList list;
        for (const StickerArchive& a : archives)
            list.append([a]() -> std::optional<StickerArchive> { return a; });
        return list;
    });
}

// Runs the posts the store made to the UI thread.
void RunPosts()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

class tst_StickerArchiveStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void archiveFilesAreWrittenWholeAndReadBack();
    void idsThatAreNoFileNameTouchNoFile_data();
    void idsThatAreNoFileNameTouchNoFile();
    void loadAllSkipsBadFilesAndKeepsThemAside();
    void sessionHoldsTheArchivableStickers();
    void damagedSessionEntriesCostOnlyThemselves_data();
    void damagedSessionEntriesCostOnlyThemselves();
    void sessionSavesAreCoalesced();
    void nothingIsWrittenWhileExiting();
    void killedSaverLeavesParseableFiles();
};

void tst_StickerArchiveStore::init()
{
    QDir(HistoryPath(QString())).removeRecursively();
    QDir(Ostrane::Core::AppSettings::SettingsDirectory()).removeRecursively();
    Store::SetOpenStickerSource({});
    Store::SetExitingProbe({});
    Store::SetSessionSyncClock({}, {});
}

void tst_StickerArchiveStore::archiveFilesAreWrittenWholeAndReadBack()
{
    {
        const LogWatch log;
        Store::TryWrite(Archive(QString()));
        Store::TryWrite(std::nullopt);
        QVERIFY(log.Entries().isEmpty());
        QVERIFY(!QDir(Store::ArchiveDirectory()).exists());
    }
    const LogWatch log;
    StickerArchive a = Archive(u"20260101_000000_000_001"_qs);
    a.State.Scale = 1.23456;
    Store::TryWrite(a);
    QCOMPARE(Store::PathOf(a.HistoryId), HistoryPath(u"贴图存档/20260101_000000_000_001.json"_qs));
    QCOMPARE(ReadFile(Store::PathOf(a.HistoryId)), Store::Serialize(a));
    QVERIFY(log.Contains(
        u"INFO"_qs,
        u"StickerArchive: 已存档贴图 20260101_000000_000_001 kind=image 图元=0 文字层=0 窗口=200x100 scale=1.235"_qs));
    const std::optional<StickerArchive> back = Store::TryRead(a.HistoryId);
    QVERIFY(back && back->State == a.State);
    // No temporary file stays beside it.
    QCOMPARE(QDir(Store::ArchiveDirectory()).entryList(QDir::Files).size(), 1);

    const LogWatch quiet;
    QVERIFY(!Store::TryRead(u"never-written"_qs));
    QVERIFY(!Store::TryRead(QString()));
    QVERIFY(quiet.Entries().isEmpty());
    Store::TryDelete(a.HistoryId);
    QVERIFY(!QFileInfo::exists(Store::PathOf(a.HistoryId)));
}

void tst_StickerArchiveStore::idsThatAreNoFileNameTouchNoFile_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << u"../x"_qs;
    QTest::newRow("dot dot") << u".."_qs;
    QTest::newRow("dot") << u"."_qs;
    QTest::newRow("slash") << u"a/b"_qs;
    QTest::newRow("backslash") << u"a\\b"_qs;
    QTest::newRow("nul") << u"a"_qs + QChar(0) + u"b"_qs;
    QTest::newRow("absolute") << u"/tmp/x"_qs;
}

void tst_StickerArchiveStore::idsThatAreNoFileNameTouchNoFile()
{
    QFETCH(QString, id);
    // A decoy where the id would lead outside the archive folder.
    const QString decoy = HistoryPath(u"x.json"_qs);
    WriteFile(decoy, "keep");
    QVERIFY(Store::PathOf(id).isEmpty());
    const LogWatch log;
    Store::TryWrite(Archive(id));
    Store::TryDelete(id);
    QVERIFY(!Store::TryRead(id));
    QCOMPARE(log.Messages(u"WARN"_qs).size(), 3);
    QCOMPARE(ReadFile(decoy), QByteArray("keep"));
    QVERIFY(QDir(Store::ArchiveDirectory()).entryList(QDir::Files).isEmpty());

    // An archive file whose own "id" is such a path is refused as well.
    WriteFile(Store::ArchiveDirectory() + u"/good.json"_qs,
              "{\"v\":1,\"id\":" + Ostrane::Core::OrderedJsonWriter::Quote(id).toUtf8() + "}");
    QVERIFY(!Store::TryRead(u"good"_qs));
}

void tst_StickerArchiveStore::loadAllSkipsBadFilesAndKeepsThemAside()
{
    Store::TryWrite(Archive(u"a"_qs));
    Store::TryWrite(Archive(u"b"_qs));
    WriteFile(Store::ArchiveDirectory() + u"/broken.json"_qs, "{\"v\":1,\"id\":\"bro");
    WriteFile(Store::ArchiveDirectory() + u"/future.json"_qs, "{\"v\":2}");
    WriteFile(Store::ArchiveDirectory() + u"/named.json"_qs, "{\"v\":1,\"id\":\"\"}");
    WriteFile(Store::ArchiveDirectory() + u"/sub/c.json"_qs, "{\"v\":1}");
    const LogWatch log;
    QStringList ids = IdsOf(Store::LoadAll());
    ids.sort();
    QCOMPARE(ids, (QStringList{u"a"_qs, u"b"_qs, u"named"_qs}));
    const QStringList warnings = log.Messages(u"WARN"_qs);
    QCOMPARE(warnings.size(), 2);
    QVERIFY(warnings.filter(u"StickerArchive: 读存档失败 broken — "_qs).size() == 1);
    QVERIFY(warnings.contains(u"StickerArchive: 存档版本不认识，跳过。id=future"_qs));
    // The unreadable file survives a snapshot that replaces it.
    QCOMPARE(ReadFile(Store::ArchiveDirectory() + u"/broken.json.unreadable"_qs), QByteArray("{\"v\":1,\"id\":\"bro"));
    Store::TryWrite(Archive(u"broken"_qs));
    QVERIFY(Store::TryRead(u"broken"_qs));
    QCOMPARE(ReadFile(Store::ArchiveDirectory() + u"/broken.json.unreadable"_qs), QByteArray("{\"v\":1,\"id\":\"bro"));
}

void tst_StickerArchiveStore::sessionHoldsTheArchivableStickers()
{
    StickerArchive unmeasured = Archive(u"nan"_qs);
    unmeasured.State.ThumbVpX = std::numeric_limits<double>::quiet_NaN();
    Store::SetOpenStickerSource([unmeasured] {
        Store::SnapshotList list;
        list.append([]() -> std::optional<StickerArchive> { return Archive(u"one"_qs, 1); });
        list.append([]() -> std::optional<StickerArchive> { throw std::runtime_error("boom"); });
        list.append([]() -> std::optional<StickerArchive> { return std::nullopt; });
        list.append([]() -> std::optional<StickerArchive> { return Archive(QString()); });
        list.append([]() -> std::optional<StickerArchive> { return Archive(u"../escape"_qs); });
        list.append([unmeasured]() -> std::optional<StickerArchive> { return unmeasured; });
        list.append([]() -> std::optional<StickerArchive> { return Archive(u"两"_qs, 2); });
        return list;
    });
    const LogWatch log;
    Store::SaveActiveSession();
    QVERIFY(log.Contains(u"INFO"_qs, u"StickerArchiveStore.SaveActiveSession: 已保存 3 张活跃贴图会话"_qs));
    QCOMPARE(log.Messages(u"WARN"_qs).filter(u"StickerArchiveStore.SaveActiveSession 异常: "_qs).size(), 2);
    const QByteArray bytes = ReadFile(Store::SessionPath());
    for (const char c : bytes)
        QVERIFY(c >= 0x20 && c < 0x7F);
    QCOMPARE(IdsOf(Store::LoadActiveSession()), (QStringList{u"one"_qs, u"nan"_qs, u"两"_qs}));

    // No archivable sticker left: the file goes.
    SetOpen({Archive(QString())});
    Store::SaveActiveSession();
    QVERIFY(!QFileInfo::exists(Store::SessionPath()));
    Store::SetOpenStickerSource({});
    const LogWatch quiet;
    Store::SaveActiveSession();
    QVERIFY(!QFileInfo::exists(Store::SessionPath()));
    QVERIFY(quiet.Entries().isEmpty());
}

void tst_StickerArchiveStore::damagedSessionEntriesCostOnlyThemselves_data()
{
    const QByteArray good1 = Store::Serialize(Archive(u"g1"_qs));
    const QByteArray good2 = Store::Serialize(Archive(u"g2"_qs));
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("warning"); // the start of the one WARN; empty: none
    QTest::addColumn<bool>("keptAside");

    const QStringList both{u"g1"_qs, u"g2"_qs};
    QTest::newRow("truncated") << good1.left(good1.size() / 2) << QStringList()
                               << u"StickerArchiveStore.LoadActiveSession 异常: "_qs << true;
    QTest::newRow("root object") << good1 << QStringList() << QString() << false;
    QTest::newRow("element a number") << "[" + good1 + ",5," + good2 + "]" << both
                                      << u"StickerArchiveStore.LoadActiveSession 异常: 第 1 项 id=-"_qs << false;
    QTest::newRow("v 1.0") << "[" + good1 + ",{\"v\":1.0,\"id\":\"bad\"}," + good2 + "]" << both
                           << u"StickerArchive: 存档版本不认识，跳过。id=bad"_qs << false;
    QTest::newRow("closedAt past 9999") << "[" + good1 + ",{\"v\":1,\"id\":\"bad\",\"closedAt\":253402300800000}," +
                                               good2 + "]"
                                        << both << u"StickerArchiveStore.LoadActiveSession 异常: 第 1 项 id=bad"_qs
                                        << false;
    QTest::newRow("id ../x") << "[" + good1 + ",{\"v\":1,\"id\":\"../x\"}," + good2 + "]" << both
                             << u"StickerArchiveStore.LoadActiveSession 异常: 第 1 项 id=../x"_qs << false;
    QTest::newRow("id a number") << "[" + good1 + ",{\"v\":1,\"id\":7}," + good2 + "]" << both
                                 << u"StickerArchiveStore.LoadActiveSession 异常: 第 1 项 id=-"_qs << false;
    QTest::newRow("no id at all") << "[" + good1 + ",{\"v\":1}," + good2 + "]" << both << QString() << false;
}

void tst_StickerArchiveStore::damagedSessionEntriesCostOnlyThemselves()
{
    QFETCH(QByteArray, session);
    QFETCH(QStringList, ids);
    QFETCH(QString, warning);
    QFETCH(bool, keptAside);
    WriteFile(Store::SessionPath(), session);
    const LogWatch log;
    QCOMPARE(IdsOf(Store::LoadActiveSession()), ids);
    const QStringList warnings = log.Messages(u"WARN"_qs);
    QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
    QCOMPARE(QFileInfo::exists(Store::SessionPath() + u".unreadable"_qs), keptAside);
    Store::ClearActiveSession();
    QVERIFY(!QFileInfo::exists(Store::SessionPath()));
    if (keptAside)
        QCOMPARE(ReadFile(Store::SessionPath() + u".unreadable"_qs), session);
}

void tst_StickerArchiveStore::sessionSavesAreCoalesced()
{
    qint64 now = 0;
    QList<qint64> armed;
    Store::SetSessionSyncClock([&now] { return now; }, [&armed](qint64 delay) { armed.append(delay); });
    SetOpen({Archive(u"s"_qs)});
    for (int i = 0; i < 20; ++i) {
        now = i * 5;
        Store::RequestSessionSync();
        RunPosts();
    }
    QCOMPARE(armed.size(), 20);
    QVERIFY(!QFileInfo::exists(Store::SessionPath()));
    // The first timer fires 500 ms after the first request: too early.
    now = 500;
    Store::OnSessionSyncTimer();
    QVERIFY(!QFileInfo::exists(Store::SessionPath()));
    QCOMPARE(armed.last(), 95);
    now = 594;
    Store::OnSessionSyncTimer();
    QVERIFY(!QFileInfo::exists(Store::SessionPath()));
    const LogWatch log;
    now = 595;
    Store::OnSessionSyncTimer();
    Store::OnSessionSyncTimer();
    QVERIFY(QFileInfo::exists(Store::SessionPath()));
    QCOMPARE(log.Messages(u"INFO"_qs).filter(u"SaveActiveSession"_qs).size(), 1);
}

void tst_StickerArchiveStore::nothingIsWrittenWhileExiting()
{
    qint64 now = 0;
    QList<qint64> armed;
    Store::SetSessionSyncClock([&now] { return now; }, [&armed](qint64 delay) { armed.append(delay); });
    SetOpen({Archive(u"a"_qs), Archive(u"b"_qs)});
    bool exiting = false;
    Store::SetExitingProbe([&exiting] { return exiting; });
    Store::RequestSessionSync();
    RunPosts();
    // The shell's exit: flag first, then its own save.
    exiting = true;
    Store::SaveActiveSession();
    const QByteArray saved = ReadFile(Store::SessionPath());
    QCOMPARE(IdsOf(Store::LoadActiveSession()), (QStringList{u"a"_qs, u"b"_qs}));
    // Stickers closing during the shutdown ask for syncs that change nothing.
    SetOpen({});
    Store::RequestSessionSync();
    RunPosts();
    now = 10000;
    Store::OnSessionSyncTimer();
    QCOMPARE(armed.size(), 1);
    QCOMPARE(ReadFile(Store::SessionPath()), saved);
    Store::SetExitingProbe({});
}

void tst_StickerArchiveStore::killedSaverLeavesParseableFiles()
{
    auto* generator = QRandomGenerator::global();
    for (int round = 0; round < 30; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"TAMRIX_TEST_SCENARIO"_qs, u"save-forever"_qs);
        environment.insert(u"TAMRIX_TEST_ROUND"_qs, QString::number(round));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        const int saves = int(generator->bounded(1, 4));
        int seen = 0;
        while (seen < saves) {
            QVERIFY(child.waitForReadyRead(30000));
            seen += int(child.readAll().count('\n'));
        }
        QThread::usleep(generator->bounded(0, 4000));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));

        const LogWatch log;
        const QList<StickerArchive> session = Store::LoadActiveSession();
        QCOMPARE(IdsOf(session), (QStringList{u"k1"_qs, u"k2"_qs}));
        QVERIFY(Store::TryRead(u"k1"_qs));
        QVERIFY(Store::TryRead(u"k2"_qs));
        QVERIFY2(log.Messages(u"WARN"_qs).isEmpty(), qPrintable(log.Messages(u"WARN"_qs).join(u'\n')));
        // Old or new: the close time only ever grows.
        QVERIFY(session.at(0).ClosedAt.isValid());
    }
}

namespace {

int RunScenario(const QString& scenario)
{
    if (scenario != u"save-forever")
        return 2;
    for (qint64 i = 1;; ++i) {
        StickerArchive a = Archive(u"k1"_qs, int(i));
        StickerArchive b = Archive(u"k2"_qs, int(-i));
        a.ClosedAt = b.ClosedAt = QDateTime::fromMSecsSinceEpoch(1767268800000LL + i);
        a.Text = QString(int(i % 4000), u'字');
        SetOpen({a, b});
        Store::TryWrite(a);
        Store::TryWrite(b);
        Store::SaveActiveSession();
        Tamrix::Test::EmitLine(QString::number(i));
    }
}

} // namespace

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_StickerArchiveStore, RunScenario)
#include "tst_StickerArchiveStore.moc"
