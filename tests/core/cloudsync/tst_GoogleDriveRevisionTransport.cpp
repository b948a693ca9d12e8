#include "CloudSyncDevice.h"
#include "CloudSyncTestSupport.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/cloudsync/GoogleDriveRevisionTransport.h"
#include "support/FakeGoogleServer.h"

#include <QTest>

#include <memory>

using namespace Ostrane::Core::CloudSync;
using Tamrix::Test::FakeGoogleServer;
using Tamrix::Test::CloudSync::Device;
using Tamrix::Test::CloudSync::MakeChain;
using Tamrix::Test::CloudSync::MakeRevision;
using Tamrix::Test::CloudSync::NewRevisionId;
using Tamrix::Test::CloudSync::Run;

namespace {

const QString Token = QStringLiteral("ya29.transport");
const QString Email = QStringLiteral("user@example.com");
const QString ClientId = QStringLiteral("own-client.apps.googleusercontent.com");
const QString FolderMime = QStringLiteral("application/vnd.google-apps.folder");

// A revision file as another device left it.
FakeGoogleServer::File RevisionFile(const CloudRevision& revision, const QStringList& parents)
{
    return {{},
            u"tamrix-sync-v1-"_qs + revision.Id() + u".json"_qs,
            u"application/json"_qs,
            parents,
            {{u"sync"_qs, u"tamrixConfigV1"_qs}, {u"revision"_qs, revision.Id()}},
            revision.ToJson().toUtf8()};
}

FakeGoogleServer::File Folder(const QString& id)
{
    return {
        id, u"Tamrix"_qs, FolderMime, {FakeGoogleServer::RootId.toString()}, {{u"sync"_qs, u"tamrixConfigFolderV1"_qs}},
        {}};
}

} // namespace

class tst_GoogleDriveRevisionTransport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_google.reset(); }

    void scopeNamesTheAccount_data();
    void scopeNamesTheAccount();
    void blankAccountNeedsReconnect();
    void listingFollowsPageTokens();
    void repeatedPageTokenStopsTheListing();
    void oneBadRevisionPropertyFailsTheListing();
    void onlyLowerCaseArchiveKindIsAnArchive();
    void revisionOutsideTheFolderIsListedAndRead();
    void smallestFolderIdIsChosen();
    void missingFolderIsCreatedOnce();
    void strayRevisionsMoveIntoTheFolder();
    void stillValidFalseSendsNothing();
    void createdRevisionIsReadBack();
    void changedReadBackFails();
    void compactionLeavesOneArchiveInTheFolder();
    void legacyFile_data();
    void legacyFile();
    void noTokenNeedsReconnect();
    void twoDevicesSyncThroughTheDrive();

private:
    std::unique_ptr<GoogleDriveRevisionTransport> Connect(const QString& email = Email,
                                                          const QString& clientId = ClientId);

    std::unique_ptr<FakeGoogleServer> m_google;
};

void tst_GoogleDriveRevisionTransport::init()
{
    m_google = std::make_unique<FakeGoogleServer>();
    QVERIFY(m_google->IsListening());
    m_google->AcceptAccessToken(Token);
}

std::unique_ptr<GoogleDriveRevisionTransport> tst_GoogleDriveRevisionTransport::Connect(const QString& email,
                                                                                        const QString& clientId)
{
    return std::make_unique<GoogleDriveRevisionTransport>(
        email, clientId, [](std::stop_token) -> QCoro::Task<QString> { co_return Token; }, nullptr,
        m_google->Server.Url(u"/drive/v3/files"_qs).toString(),
        m_google->Server.Url(u"/upload/drive/v3/files"_qs).toString());
}

void tst_GoogleDriveRevisionTransport::scopeNamesTheAccount_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("clientId");
    QTest::addColumn<bool>("same");
    QTest::newRow("capitals and blanks") << u"  User@Example.COM \t"_qs << ClientId << true;
    QTest::newRow("another client") << Email << u"other.apps.googleusercontent.com"_qs << false;
    QTest::newRow("another account") << u"someone@example.com"_qs << ClientId << false;
}

void tst_GoogleDriveRevisionTransport::scopeNamesTheAccount()
{
    QFETCH(QString, email);
    QFETCH(QString, clientId);
    QFETCH(bool, same);
    QCOMPARE(Connect()->Scope(), u"gdrive\nuser@example.com\n"_qs + ClientId);
    QCOMPARE(Connect(email, clientId)->Scope() == Connect()->Scope(), same);
}

void tst_GoogleDriveRevisionTransport::blankAccountNeedsReconnect()
{
    try {
        Connect(u" "_qs);
        QFAIL("no exception");
    } catch (const CloudTransportException& error) {
        QCOMPARE(error.Message(), u"请重新登录 Google Drive 以确认同步账号。"_qs);
        QVERIFY(error.NeedsReconnect());
        QCOMPARE(error.StatusCode(), std::nullopt);
    }
}

void tst_GoogleDriveRevisionTransport::listingFollowsPageTokens()
{
    QSet<QString> ids;
    for (const CloudRevision& revision : MakeChain(5)) {
        m_google->AddFile(RevisionFile(revision, {FakeGoogleServer::RootId.toString()}));
        ids.insert(revision.Id());
    }
    m_google->AddFile({{}, u"notes.txt"_qs, u"text/plain"_qs, {}, {}, "x"});
    m_google->PageSize = 2;
    const auto listed = Run(Connect()->ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QSet<QString> seen;
    for (const CloudRemoteFile& file : *listed.Value)
        seen.insert(file.RevisionId);
    QCOMPARE(seen, ids);

    const auto pages = m_google->RequestsTo("GET", "/drive/v3/files?");
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages.first().Path,
             QByteArray("/drive/v3/files?spaces=drive&q=trashed%20%3D%20false%20and%20appProperties%20has%20%7B%20key%"
                        "3D%27sync%27%20and%20value%3D%27tamrixConfigV1%27%20%7D&fields=nextPageToken%2Cfiles%28id%"
                        "2Cname%2Cparents%2CappProperties%29&pageSize=1000"));
    QCOMPARE(FakeGoogleServer::QueryOf(pages[1]).value(u"pageToken"_qs), u"page-2"_qs);
    QCOMPARE(FakeGoogleServer::QueryOf(pages[2]).value(u"pageToken"_qs), u"page-4"_qs);
    QCOMPARE(pages.first().Header("Authorization"), "Bearer " + Token.toLatin1());
}

void tst_GoogleDriveRevisionTransport::repeatedPageTokenStopsTheListing()
{
    for (const CloudRevision& revision : MakeChain(5))
        m_google->AddFile(RevisionFile(revision, {}));
    m_google->PageSize = 2;
    m_google->RepeatPageToken = true;
    const auto listed = Run(Connect()->ListAsync({}));
    QCOMPARE(listed.ErrorText(), u"Drive 分页出现重复游标。"_qs);
    QVERIFY(listed.ErrorAs<CloudInvalidDataError>());
    QCOMPARE(m_google->RequestsTo("GET", "/drive/v3/files?").size(), 2);
}

void tst_GoogleDriveRevisionTransport::oneBadRevisionPropertyFailsTheListing()
{
    for (const CloudRevision& revision : MakeChain(2))
        m_google->AddFile(RevisionFile(revision, {}));
    FakeGoogleServer::File bad = RevisionFile(MakeRevision(NewRevisionId(), {}, 9), {});
    bad.AppProperties[u"revision"_qs] = u"not-a-revision-id"_qs;
    m_google->AddFile(bad);
    const auto listed = Run(Connect()->ListAsync({}));
    QCOMPARE(listed.ErrorText(), u"Drive 修订列表无效。"_qs);
}

void tst_GoogleDriveRevisionTransport::onlyLowerCaseArchiveKindIsAnArchive()
{
    FakeGoogleServer::File file = RevisionFile(MakeRevision(NewRevisionId(), {}, 1), {});
    file.AppProperties[u"kind"_qs] = u"Archive"_qs;
    m_google->AddFile(file);
    auto transport = Connect();
    const auto entries = Run(transport->ListQueryAsync(
        u"trashed = false and appProperties has { key='sync' and value='tamrixConfigV1' }"_qs, true, {}));
    QVERIFY2(entries.Value, qPrintable(entries.ErrorText()));
    QCOMPARE(entries.Value->size(), 1);
    QCOMPARE(entries.Value->first().File.IsArchive, false);
    QCOMPARE(entries.Value->first().Parents, QStringList());
}

void tst_GoogleDriveRevisionTransport::revisionOutsideTheFolderIsListedAndRead()
{
    m_google->AddFile(Folder(u"folderA"_qs));
    const CloudRevision revision = MakeRevision(NewRevisionId(), {}, 1);
    const QString id = m_google->AddFile(RevisionFile(revision, {u"elsewhere"_qs}));
    auto transport = Connect();
    const auto listed = Run(transport->ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QCOMPARE(*listed.Value, (QList<CloudRemoteFile>{{id, revision.Id(), false}}));
    QCOMPARE(Run(transport->ReadAsync(listed.Value->first(), {})).Value, revision.ToJson());
}

void tst_GoogleDriveRevisionTransport::smallestFolderIdIsChosen()
{
    m_google->AddFile(Folder(u"folderB"_qs));
    m_google->AddFile(Folder(u"folderA"_qs));
    m_google->AddFile({u"folder0"_qs, u"Tamrix"_qs, FolderMime, {}, {}, {}});
    for (int run = 0; run < 2; ++run) {
        auto transport = Connect();
        QVERIFY(Run(transport->EnsureFolderAsync({})).Value);
        QCOMPARE(transport->FolderId(), u"folderA"_qs);
        // Once per transport.
        QVERIFY(Run(transport->EnsureFolderAsync({})).Value);
    }
    QCOMPARE(m_google->RequestsTo("GET", "/drive/v3/files?").size(), 2);
    QCOMPARE(m_google->RequestsTo("POST", "/drive/v3/files").size(), 0);
}

void tst_GoogleDriveRevisionTransport::missingFolderIsCreatedOnce()
{
    m_google->HideCreatedFolders = true;
    auto transport = Connect();
    QVERIFY(Run(transport->EnsureFolderAsync({})).Value);
    const auto posts = m_google->RequestsTo("POST", "/drive/v3/files");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().Path, QByteArray("/drive/v3/files?fields=id"));
    QCOMPARE(posts.first().Body, QByteArray("{\"name\":\"Tamrix\",\"mimeType\":\"application/vnd.google-apps.folder\","
                                            "\"appProperties\":{\"sync\":\"tamrixConfigFolderV1\"}}"));
    const QList<FakeGoogleServer::File> files = m_google->Files();
    QCOMPARE(files.size(), 1);
    QCOMPARE(transport->FolderId(), files.first().Id);
    QCOMPARE(m_google->RequestsTo("GET", "/drive/v3/files?").size(), 2);
}

void tst_GoogleDriveRevisionTransport::strayRevisionsMoveIntoTheFolder()
{
    m_google->AddFile(Folder(u"folderA"_qs));
    const QString root = FakeGoogleServer::RootId.toString();
    const QList<CloudRevision> chain = MakeChain(4);
    const QString inRoot = m_google->AddFile(RevisionFile(chain[0], {root}));
    const QString orphan = m_google->AddFile(RevisionFile(chain[1], {}));
    const QString twoParents = m_google->AddFile(RevisionFile(chain[2], {u"folderA"_qs, u"other"_qs}));
    const QString placed = m_google->AddFile(RevisionFile(chain[3], {u"folderA"_qs}));
    auto transport = Connect();
    const auto prepared = Run(transport->PrepareAsync([] { return true; }, {}));
    QVERIFY2(prepared.Value, qPrintable(prepared.ErrorText()));

    QHash<QString, QHash<QString, QString>> patched;
    for (const auto& request : m_google->RequestsTo("PATCH", "/drive/v3/files/")) {
        const QString id = QString::fromLatin1(request.Path.mid(16, request.Path.indexOf('?') - 16));
        patched.insert(id, FakeGoogleServer::QueryOf(request));
        QCOMPARE(request.Body, QByteArray("{}"));
        QCOMPARE(request.Header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }
    QCOMPARE(patched.size(), 3);
    QVERIFY(!patched.contains(placed));
    QCOMPARE(patched[inRoot],
             (QHash<QString, QString>{
                 {u"addParents"_qs, u"folderA"_qs}, {u"fields"_qs, u"id,parents"_qs}, {u"removeParents"_qs, root}}));
    QCOMPARE(patched[orphan],
             (QHash<QString, QString>{{u"addParents"_qs, u"folderA"_qs}, {u"fields"_qs, u"id,parents"_qs}}));
    QCOMPARE(patched[twoParents].value(u"removeParents"_qs), u"other"_qs);
    for (const QString& id : {inRoot, orphan, twoParents, placed})
        QCOMPARE(m_google->FindFile(id)->Parents, QStringList{u"folderA"_qs});

    // All in place: one folder listing and one revision listing, no move.
    const qsizetype before = m_google->Server.Requests().size();
    QVERIFY(Run(Connect()->PrepareAsync([] { return true; }, {})).Value);
    QCOMPARE(m_google->Server.Requests().size(), before + 2);
}

void tst_GoogleDriveRevisionTransport::stillValidFalseSendsNothing()
{
    m_google->AddFile(RevisionFile(MakeRevision(NewRevisionId(), {}, 1), {}));
    QVERIFY(Run(Connect()->PrepareAsync([] { return false; }, {})).Value);
    QVERIFY(m_google->Server.Requests().isEmpty());
}

void tst_GoogleDriveRevisionTransport::createdRevisionIsReadBack()
{
    auto transport = Connect();
    const CloudRevision revision = MakeRevision(NewRevisionId(), {}, 3);
    const auto created = Run(transport->CreateAsync(revision, {}));
    QVERIFY2(created.Value, qPrintable(created.ErrorText()));
    QList<FakeGoogleServer::File> files;
    for (const FakeGoogleServer::File& file : m_google->Files()) {
        if (file.MimeType != FolderMime)
            files.append(file);
    }
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().Name, u"tamrix-sync-v1-"_qs + revision.Id() + u".json"_qs);
    QCOMPARE(files.first().Parents, QStringList{*transport->FolderId()});
    QCOMPARE(files.first().AppProperties,
             (QMap<QString, QString>{{u"sync"_qs, u"tamrixConfigV1"_qs}, {u"revision"_qs, revision.Id()}}));
    QCOMPARE(files.first().Content, revision.ToJson().toUtf8());
    const auto upload = m_google->RequestsTo("POST", "/upload/drive/v3/files");
    QCOMPARE(upload.size(), 1);
    QCOMPARE(upload.first().Path, QByteArray("/upload/drive/v3/files?uploadType=multipart&fields=id"));
    const QByteArray metadata = "{\"name\":\"tamrix-sync-v1-" + revision.Id().toLatin1() + ".json\",\"parents\":[\"" +
                                transport->FolderId()->toLatin1() +
                                "\"],\"appProperties\":{\"sync\":\"tamrixConfigV1\",\"revision\":\"" +
                                revision.Id().toLatin1() + "\"}}";
    QVERIFY2(upload.first().Body.contains(metadata), upload.first().Body.constData());
    QCOMPARE(m_google->RequestsTo("GET", "/drive/v3/files/" + files.first().Id.toLatin1() + "?alt=media").size(), 1);
}

void tst_GoogleDriveRevisionTransport::changedReadBackFails()
{
    m_google->AlterReadBack = true;
    const auto created = Run(Connect()->CreateAsync(MakeRevision(NewRevisionId(), {}, 3), {}));
    QCOMPARE(created.ErrorText(), u"Drive 修订回读校验失败。"_qs);
    QVERIFY(created.ErrorAs<CloudIoError>());
}

void tst_GoogleDriveRevisionTransport::compactionLeavesOneArchiveInTheFolder()
{
    m_google->AddFile(Folder(u"folderA"_qs));
    const QList<CloudRevision> chain = MakeChain(CloudRevisionArchive::FullRevisionsKept + 1);
    for (const CloudRevision& revision : chain)
        m_google->AddFile(RevisionFile(revision, {u"elsewhere"_qs}));
    auto transport = Connect();
    QVERIFY(Run(transport->ListAsync({})).Value);
    const auto compacted = Run(transport->CompactAsync(chain, [] { return true; }, {}));
    QVERIFY2(compacted.Value, qPrintable(compacted.ErrorText()));

    const QList<FakeGoogleServer::File> files = m_google->Files();
    QCOMPARE(files.size(), 2);
    const FakeGoogleServer::File archive = files.first().Id == u"folderA" ? files.last() : files.first();
    QVERIFY(archive.Name.startsWith(u"tamrix-sync-archive-v1-"_qs));
    QCOMPARE(archive.Parents, QStringList{u"folderA"_qs});
    QCOMPARE(archive.AppProperties.value(u"kind"_qs), u"archive"_qs);
    QVERIFY(CloudRevisionArchive::IsArchiveId(archive.AppProperties.value(u"revision"_qs)));
    QCOMPARE(m_google->RequestsTo("DELETE", "/drive/v3/files/").size(), chain.size());

    // The next run sees every revision again, out of the archive.
    auto next = Connect();
    const auto listed = Run(next->ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QCOMPARE(listed.Value->size(), chain.size());
    const CloudRemoteFile head =
        *std::find_if(listed.Value->cbegin(), listed.Value->cend(),
                      [&](const CloudRemoteFile& file) { return file.RevisionId == chain.constLast().Id(); });
    QCOMPARE(Run(next->ReadAsync(head, {})).Value, chain.constLast().ToJson());
}

void tst_GoogleDriveRevisionTransport::legacyFile_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << u"<none>"_qs;
    QTest::newRow("one") << QStringList{u"root0"_qs} << u"{\"app\":\"Tamrix\"}"_qs;
    QTest::newRow("two in different folders")
        << QStringList{u"root0"_qs, u"folderA"_qs} << u"Drive 有多个同名旧备份，请先整理重复备份。"_qs;
}

void tst_GoogleDriveRevisionTransport::legacyFile()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    for (const QString& folder : folders)
        m_google->AddFile(
            {{}, u"Tamrix-config-v1.json"_qs, u"application/json"_qs, {folder}, {}, "{\"app\":\"Tamrix\"}"});
    const auto legacy = Run(Connect()->ReadLegacyAsync({}));
    QCOMPARE(legacy.Value ? legacy.Value->value_or(u"<none>"_qs) : legacy.ErrorText(), expected);
}

void tst_GoogleDriveRevisionTransport::noTokenNeedsReconnect()
{
    GoogleDriveRevisionTransport transport(
        Email, ClientId, [](std::stop_token) -> QCoro::Task<QString> { co_return QString(); }, nullptr,
        m_google->Server.Url(u"/drive/v3/files"_qs).toString(),
        m_google->Server.Url(u"/upload/drive/v3/files"_qs).toString());
    const auto listed = Run(transport.ListAsync({}));
    const auto error = listed.ErrorAs<CloudTransportException>();
    QVERIFY2(error, qPrintable(listed.ErrorText()));
    QCOMPARE(error->Message(), u"Google Drive 授权已失效，请重新连接。"_qs);
    QVERIFY(error->NeedsReconnect());
    QVERIFY(m_google->Server.Requests().isEmpty());
}

void tst_GoogleDriveRevisionTransport::twoDevicesSyncThroughTheDrive()
{
    Device a(u"ThemeMode=暗色\nHistoryLimit=20\nSaveDirectory=/home/a\n"_qs);
    Device b(u"ThemeMode=暗色\nHistoryLimit=20\nSaveDirectory=/home/b\n"_qs);
    auto first = a.Sync(*Connect());
    QVERIFY2(first.Value, qPrintable(first.ErrorText()));
    QCOMPARE(first.Value->Message, u"本机配置已发布。"_qs);

    auto joined = b.Sync(*Connect(u"User@example.com"_qs));
    QVERIFY2(joined.Value, qPrintable(joined.ErrorText()));
    QCOMPARE(joined.Value->Message, u"配置已同步。"_qs);
    QVERIFY(b.Applies.isEmpty());

    a.WriteSettings(u"ThemeMode=浅色\nHistoryLimit=20\nSaveDirectory=/home/a\n"_qs);
    QCOMPARE(a.Sync(*Connect()).Value->Message, u"本机配置已发布。"_qs);
    auto applied = b.Sync(*Connect());
    QVERIFY2(applied.Value, qPrintable(applied.ErrorText()));
    QCOMPARE(applied.Value->Message, u"云端配置已应用。"_qs);
    const QString settingsB = b.Settings();
    QVERIFY2(settingsB.contains(u"thememode=浅色"_qs, Qt::CaseInsensitive), qPrintable(settingsB));
    QVERIFY2(settingsB.contains(u"SaveDirectory=/home/b"_qs, Qt::CaseInsensitive), qPrintable(settingsB));
    QCOMPARE(CloudSyncEngine::LoadBaseline(b.StorePath(*Connect()))->Heads,
             CloudSyncEngine::LoadBaseline(a.StorePath(*Connect()))->Heads);

    // One sync folder, and every revision in it.
    QStringList folders;
    for (const FakeGoogleServer::File& file : m_google->Files()) {
        if (file.MimeType == FolderMime)
            folders.append(file.Id);
    }
    QCOMPARE(folders.size(), 1);
    for (const FakeGoogleServer::File& file : m_google->Files()) {
        if (file.MimeType != FolderMime)
            QCOMPARE(file.Parents, folders);
    }
}

QTEST_GUILESS_MAIN(tst_GoogleDriveRevisionTransport)
#include "tst_GoogleDriveRevisionTransport.moc"
