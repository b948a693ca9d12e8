#include "CloudSyncTestSupport.h"
#include "WebDavStore.h"
#include "core/cloudsync/CloudRevisionArchive.h"
#include "core/cloudsync/CloudSyncErrors.h"

#include <QTest>

#include <algorithm>

using Ostrane::Core::CloudSync::CloudInvalidDataError;
using Ostrane::Core::CloudSync::CloudIoError;
using Ostrane::Core::CloudSync::CloudJsonFormatError;
using Ostrane::Core::CloudSync::CloudRemoteFile;
using Ostrane::Core::CloudSync::CloudRevision;
using Ostrane::Core::CloudSync::CloudRevisionArchive;
using Tamrix::Test::CloudSync::MakeChain;
using Tamrix::Test::CloudSync::MakeRevision;
using Tamrix::Test::CloudSync::NewRevisionId;
using Tamrix::Test::CloudSync::Run;
using Tamrix::Test::CloudSync::Store;
using Tamrix::Test::CloudSync::WriteBytes;

namespace {

const QString Prefix = u"tamrix-sync-v1-53f22cba7c68c6c1-"_qs;

QString FileName(const QString& id)
{
    return Prefix + id + u".json"_qs;
}

bool Put(const Store& store, const QList<CloudRevision>& revisions)
{
    return std::all_of(revisions.begin(), revisions.end(), [&store](const CloudRevision& revision) {
        return WriteBytes(store.PathOf(FileName(revision.Id())), revision.ToJson().toUtf8());
    });
}

QStringList FileNames(const QList<CloudRevision>& revisions)
{
    QStringList names;
    for (const CloudRevision& revision : revisions)
        names.append(FileName(revision.Id()));
    names.sort();
    return names;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lists the store, as a sync run does first, then compacts what it found.
QString ListAndCompact(
    Store& store, const QList<CloudRevision>& revisions, std::function<bool()> stillValid = [] { return true; })
{
    const auto listed = Run(store.Transport->ListAsync({}));
    if (!listed.Value)
        return u"listing: "_qs + listed.ErrorText();
    const auto compacted = Run(store.Transport->CompactAsync(revisions, std::move(stillValid), {}));
    return compacted.Value ? QString() : compacted.ErrorText();
}

// The one archive file of the folder; empty when there is none or several.
QString OnlyArchive(const Store& store)
{
    QStringList archives;
    for (const QString& name : store.Files()) {
        if (CloudRevisionArchive::IsArchiveId(name.mid(Prefix.size(), 32)))
            archives.append(name);
    }
    return archives.size() == 1 ? archives.constFirst() : QString();
}

// A store of revisions held in memory, for what a real server never does.
struct MemoryStore
{
    QHash<QString, QString> Files;
    QStringList Deleted;
    std::function<QString(const QString&)> Tamper = [](const QString& text) { return text; };

    CloudRevisionArchive::UploadArchive Upload()
    {
        return [this](QString id, QString json, std::stop_token) -> QCoro::Task<CloudRemoteFile> {
            Files.insert(FileName(id), json);
            co_return CloudRemoteFile{FileName(id), id, true};
        };
    }
    CloudRevisionArchive::ReadFile Read()
    {
        return [this](CloudRemoteFile file, std::stop_token) -> QCoro::Task<QString> {
            co_return Tamper(Files.value(file.Key));
        };
    }
    CloudRevisionArchive::DeleteFile Delete()
    {
        return [this](CloudRemoteFile file, std::stop_token) -> QCoro::Task<void> {
            Deleted.append(file.Key);
            co_return;
        };
    }
};

QList<CloudRemoteFile> SingleFiles(const QList<CloudRevision>& revisions)
{
    QList<CloudRemoteFile> files;
    for (const CloudRevision& revision : revisions)
        files.append({FileName(revision.Id()), revision.Id(), false});
    return files;
}

} // namespace

class tst_CloudRevisionArchive : public QObject
{
    Q_OBJECT

private slots:
    void archiveIdsCarryVersionEight_data();
    void archiveIdsCarryVersionEight();
    void parseChecksTheArchive_data();
    void parseChecksTheArchive();
    void thirtyFullRevisionsAreLeftAlone();
    void thirtyFirstRevisionPacksThemAll();
    void archiveBesideASingleFileIsFoldedIn();
    void twoHeadsCompactNothing();
    void badArchiveFailsTheListing_data();
    void badArchiveFailsTheListing();
    void uncoveredListingDeletesNothing();
    void oversizedArchiveDeletesNothing();
    void targetTurningInvalidAfterUploadKeepsTheSources();
    void changedReadBackDeletesNothing();
    void archivesExpandingToOneKeyFail();
};

void tst_CloudRevisionArchive::archiveIdsCarryVersionEight_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("archive");
    QTest::newRow("new archive id") << CloudRevisionArchive::NewArchiveId() << true;
    QTest::newRow("revision id") << NewRevisionId() << false;
    QTest::newRow("upper case") << u"0123456789AB8DEF0123456789ABCDEF"_qs << true;
    QTest::newRow("31 digits") << u"0123456789ab8def0123456789abcde"_qs << false;
    QTest::newRow("not hexadecimal") << u"0123456789ab8def0123456789abcdeg"_qs << false;
    QTest::newRow("with dashes") << u"01234567-89ab-8def-0123-456789abcdef"_qs << false;
}

void tst_CloudRevisionArchive::archiveIdsCarryVersionEight()
{
    QFETCH(QString, id);
    QFETCH(bool, archive);
    QCOMPARE(CloudRevisionArchive::IsArchiveId(id), archive);
}

void tst_CloudRevisionArchive::parseChecksTheArchive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QString>("error");
    const QString id = CloudRevisionArchive::NewArchiveId();
    const CloudRevision one = MakeRevision(NewRevisionId(), {}, 1);
    const QString good = CloudRevisionArchive::ToJson(id, {one, one.WithoutSnapshot().WithoutSnapshot()});
    const QString bad = u"同步归档标识或格式无效。"_qs;
    const auto replaced = [&](const QString& from, const QString& to) { return QString(good).replace(from, to); };
    QTest::newRow("another id") << CloudRevisionArchive::ToJson(CloudRevisionArchive::NewArchiveId(), {one}) << id
                                << bad;
    QTest::newRow("another app") << replaced(u"\"app\":\"Tamrix\""_qs, u"\"app\":\"Other\""_qs) << id << bad;
    QTest::newRow("protocol 1") << replaced(u"\"protocol\":2,\"archive\""_qs, u"\"protocol\":1,\"archive\""_qs) << id
                                << bad;
    QTest::newRow("archive 2") << replaced(u"\"archive\":1"_qs, u"\"archive\":2"_qs) << id << bad;
    QTest::newRow("empty") << CloudRevisionArchive::ToJson(id, {}) << id << u"同步归档为空或有重复修订。"_qs;
    QTest::newRow("one revision twice") << good << id << u"同步归档为空或有重复修订。"_qs;
    QTest::newRow("missing id") << replaced(u"\"id\":\""_qs + id + u"\","_qs, QString()) << id << u"<format>"_qs;
    QTest::newRow("id not a string") << replaced(u"\""_qs + id + u"\""_qs, u"7"_qs) << id << u"<format>"_qs;
    QTest::newRow("over 16 MB") << QString(CloudRevisionArchive::MaxArchiveBytes - 1, u' ') + u"ä"_qs << id
                                << u"同步归档超过 16 MB 限制。"_qs;
    QTest::newRow("revision fails its own check")
        << replaced(one.Snapshot().Hash(), QString(64, u'0')) << id << u"同步内容摘要校验失败。"_qs;
}

void tst_CloudRevisionArchive::parseChecksTheArchive()
{
    QFETCH(QString, text);
    QFETCH(QString, expectedId);
    QFETCH(QString, error);
    QString caught = u"<parsed>"_qs;
    try {
        CloudRevisionArchive::Parse(text, expectedId);
    } catch (const CloudInvalidDataError& failure) {
        caught = QString::fromUtf8(failure.what());
    } catch (const CloudJsonFormatError&) {
        caught = u"<format>"_qs;
    }
    QCOMPARE(caught, error);
}

void tst_CloudRevisionArchive::thirtyFullRevisionsAreLeftAlone()
{
    Store store;
    REQUIRE_STORE(store);
    const QList<CloudRevision> chain = MakeChain(30);
    QVERIFY(Put(store, chain));
    QCOMPARE(ListAndCompact(store, chain), QString());
    QCOMPARE(store.Files(), FileNames(chain));
}

void tst_CloudRevisionArchive::thirtyFirstRevisionPacksThemAll()
{
    Store store;
    REQUIRE_STORE(store);
    QList<CloudRevision> chain = MakeChain(30);
    QVERIFY(Put(store, chain));
    QVERIFY(Run(store.Transport->ListAsync({})).Value);
    // The 31st comes from this run's own publish.
    chain.append(MakeRevision(NewRevisionId(), {chain.constLast().Id()}, 30));
    QVERIFY(Run(store.Transport->CreateAsync(chain.constLast(), {})).Value);
    const auto compacted = Run(store.Transport->CompactAsync(chain, [] { return true; }, {}));
    QVERIFY2(compacted.Value, qPrintable(compacted.ErrorText()));

    const QString archive = OnlyArchive(store);
    QVERIFY2(!archive.isEmpty(), qPrintable(store.Files().join(u' ')));
    QCOMPARE(store.Files(), QStringList{archive});
    const QList<CloudRevision> packed =
        CloudRevisionArchive::Parse(ReadText(store.PathOf(archive)), archive.mid(Prefix.size(), 32));
    QCOMPARE(packed.size(), 31);
    QList<CloudRevision> expected = chain;
    // The oldest one is pruned: the head and the 29 newest others stay full.
    expected[0] = expected[0].WithoutSnapshot();
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.Id() < b.Id(); });
    QCOMPARE(packed, expected);
    QCOMPARE(ReadText(store.PathOf(archive)), CloudRevisionArchive::ToJson(archive.mid(Prefix.size(), 32), expected));

    // The next run sees the same revisions, read from the one archive file.
    const auto next = store.Connect(QString());
    const auto listed = Run(next->ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QCOMPARE(listed.Value->size(), 31);
    for (const CloudRemoteFile& file : *listed.Value) {
        QCOMPARE(file.Key, archive + u'#' + file.RevisionId);
        const auto text = Run(next->ReadAsync(file, {}));
        QVERIFY(expected.contains(CloudRevision::Parse(text.Value.value_or(QString()))));
    }
}

void tst_CloudRevisionArchive::archiveBesideASingleFileIsFoldedIn()
{
    Store store;
    REQUIRE_STORE(store);
    QList<CloudRevision> chain = MakeChain(5);
    const QString oldId = CloudRevisionArchive::NewArchiveId();
    QVERIFY(WriteBytes(store.PathOf(FileName(oldId)), CloudRevisionArchive::ToJson(oldId, chain).toUtf8()));
    chain.append(MakeRevision(NewRevisionId(), {chain.constLast().Id()}, 5));
    QVERIFY(Put(store, {chain.constLast()}));
    QCOMPARE(ListAndCompact(store, chain), QString());
    const QString archive = OnlyArchive(store);
    QVERIFY(!archive.isEmpty());
    QVERIFY(archive != FileName(oldId));
    QCOMPARE(store.Files(), QStringList{archive});
    QCOMPARE(CloudRevisionArchive::Parse(ReadText(store.PathOf(archive)), archive.mid(Prefix.size(), 32)).size(), 6);

    // An archive alone with few full revisions is left as it is.
    QCOMPARE(ListAndCompact(store, chain), QString());
    QCOMPARE(store.Files(), QStringList{archive});
}

void tst_CloudRevisionArchive::twoHeadsCompactNothing()
{
    Store store;
    REQUIRE_STORE(store);
    QList<CloudRevision> chain = MakeChain(31);
    chain.append(MakeRevision(NewRevisionId(), {chain.at(29).Id()}, 40));
    QVERIFY(Put(store, chain));
    QCOMPARE(ListAndCompact(store, chain), QString());
    QCOMPARE(store.Files(), FileNames(chain));
}

void tst_CloudRevisionArchive::badArchiveFailsTheListing_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("error");
    QTest::newRow("id differs from its name") << false << u"同步归档标识或格式无效。"_qs;
    QTest::newRow("no revisions") << true << u"同步归档为空或有重复修订。"_qs;
}

void tst_CloudRevisionArchive::badArchiveFailsTheListing()
{
    QFETCH(bool, empty);
    QFETCH(QString, error);
    Store store;
    REQUIRE_STORE(store);
    const QString name = CloudRevisionArchive::NewArchiveId();
    const QString written = empty ? name : CloudRevisionArchive::NewArchiveId();
    const QList<CloudRevision> revisions = empty ? QList<CloudRevision>() : MakeChain(2);
    QVERIFY(WriteBytes(store.PathOf(FileName(name)), CloudRevisionArchive::ToJson(written, revisions).toUtf8()));
    const auto listed = Run(store.Transport->ListAsync({}));
    QVERIFY(listed.ErrorAs<CloudInvalidDataError>());
    QCOMPARE(listed.ErrorText(), error);
}

void tst_CloudRevisionArchive::uncoveredListingDeletesNothing()
{
    Store store;
    REQUIRE_STORE(store);
    const QList<CloudRevision> chain = MakeChain(32);
    QVERIFY(Put(store, chain));
    // A file listed after the engine read the graph.
    QCOMPARE(ListAndCompact(store, chain.mid(0, 31)), u"归档输入未完整覆盖已列举的源修订，未清理任何文件。"_qs);
    QCOMPARE(store.Files(), FileNames(chain));
}

void tst_CloudRevisionArchive::oversizedArchiveDeletesNothing()
{
    Store store;
    REQUIRE_STORE(store);
    // 30 full revisions of about 560 kB of JSON each.
    const QList<CloudRevision> chain = MakeChain(31, 420 * 1000);
    QVERIFY(Put(store, chain));
    const QString error = ListAndCompact(store, chain);
    QCOMPARE(error, u"同步历史归档超过 16 MB，未清理任何源文件。"_qs);
    QCOMPARE(store.Files(), FileNames(chain));
}

void tst_CloudRevisionArchive::targetTurningInvalidAfterUploadKeepsTheSources()
{
    Store store;
    REQUIRE_STORE(store);
    const QList<CloudRevision> chain = MakeChain(31);
    QVERIFY(Put(store, chain));
    // Asked before the work, before the upload, then before each deletion.
    int asked = 0;
    QCOMPARE(ListAndCompact(store, chain, [&asked] { return ++asked <= 2; }), QString());
    QCOMPARE(asked, 3);
    const QString archive = OnlyArchive(store);
    QVERIFY(!archive.isEmpty());
    QStringList expected = FileNames(chain) << archive;
    expected.sort();
    QCOMPARE(store.Files(), expected);
}

void tst_CloudRevisionArchive::changedReadBackDeletesNothing()
{
    const QList<CloudRevision> chain = MakeChain(31);
    MemoryStore memory;
    memory.Tamper = [](const QString& text) -> QString { return text + u' '; };
    CloudRevisionArchive archive;
    QVERIFY(Run(archive.ExpandAsync(SingleFiles(chain), memory.Read(), {})).Value);
    const auto compacted =
        Run(archive.CompactAsync(chain, [] { return true; }, memory.Upload(), memory.Read(), memory.Delete(), {}));
    QVERIFY(compacted.ErrorAs<CloudIoError>());
    QCOMPARE(compacted.ErrorText(), u"同步归档回读校验失败，未清理任何源文件。"_qs);
    QCOMPARE(memory.Files.size(), 1);
    QVERIFY(memory.Deleted.isEmpty());
    QCOMPARE(archive.ListedFiles(), SingleFiles(chain));
}

void tst_CloudRevisionArchive::archivesExpandingToOneKeyFail()
{
    MemoryStore memory;
    const QString id = CloudRevisionArchive::NewArchiveId();
    memory.Files.insert(FileName(id), CloudRevisionArchive::ToJson(id, MakeChain(2)));
    const CloudRemoteFile file{FileName(id), id, true};
    CloudRevisionArchive archive;
    const auto expanded = Run(archive.ExpandAsync({file, file}, memory.Read(), {}));
    QVERIFY(expanded.ErrorAs<CloudInvalidDataError>());
    QCOMPARE(expanded.ErrorText(), u"同步归档在目录中重复出现，无法展开其中的修订。"_qs);
}

QTEST_GUILESS_MAIN(tst_CloudRevisionArchive)
#include "tst_CloudRevisionArchive.moc"
