#include "CloudSyncTestSupport.h"
#include "WebDavStore.h"
#include "core/cloudsync/CloudHttp.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/cloudsync/WebDavRevisionTransport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>

using Ostrane::Core::CloudSync::CloudInvalidDataError;
using Ostrane::Core::CloudSync::CloudIoError;
using Ostrane::Core::CloudSync::CloudRemoteFile;
using Ostrane::Core::CloudSync::CloudRevision;
using Ostrane::Core::CloudSync::CloudTransportException;
using Ostrane::Core::CloudSync::WebDavRevisionTransport;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::CloudSync::MakeRevision;
using Tamrix::Test::CloudSync::NewRevisionId;
using Tamrix::Test::CloudSync::Run;
using Tamrix::Test::CloudSync::Store;
using Tamrix::Test::CloudSync::WriteBytes;
using Reply = LoopbackHttpServer::Reply;

namespace {

const QString DefaultPrefix = u"tamrix-sync-v1-53f22cba7c68c6c1-"_qs;

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString ArgumentError(const QString& url)
{
    try {
        WebDavRevisionTransport transport(url, u"alice"_qs, u"pw"_qs, QString());
        return transport.FolderUri().toString(QUrl::FullyEncoded);
    } catch (const std::invalid_argument& error) {
        return u"error: "_qs + QString::fromUtf8(error.what());
    }
}

QStringList SortedIds(const QList<CloudRemoteFile>& files)
{
    QStringList ids;
    for (const CloudRemoteFile& file : files)
        ids.append(file.RevisionId);
    ids.sort();
    return ids;
}

QByteArray Multistatus(const QStringList& hrefs)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">";
    for (const QString& href : hrefs)
        xml += "<D:response><D:href>" + href.toUtf8() +
               "</D:href><D:propstat><D:prop><D:resourcetype/></D:prop>"
               "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    return xml + "</D:multistatus>";
}

} // namespace

class tst_WebDavRevisionTransport : public QObject
{
    Q_OBJECT

private slots:
    void folderAddressIsChecked_data();
    void folderAddressIsChecked();
    void prefixAndScopeComeFromTheSettings();
    void fileNamesArePercentEncoded();
    void plainHttpOffLoopbackIsLoggedOnce();
    void createdRevisionIsStoredOnceAndNeverReplaced();
    void listingKeepsOnlyThisConfigurationsRevisions();
    void folderWithNonAsciiNameWorks();
    void differentFileNamesKeepSeparateRevisions();
    void missingFolderIsNeverCreated();
    void wrongPasswordAsksToReconnect();
    void legacyFileReadsAsNoneWhenMissingOrEmpty();
    void listingThatIsNoMultistatusFails_data();
    void listingThatIsNoMultistatusFails();
    void hrefsAreResolvedAndDecoded();
    void redirectedListingFails();
    void changedReadBackIsRefused();
};

void tst_WebDavRevisionTransport::folderAddressIsChecked_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("result");
    const QString refused = u"error: WebDAV 地址须为无账号、查询参数的 HTTP/HTTPS 文件夹地址。"_qs;
    QTest::newRow("blanks and trailing slashes")
        << u"  http://127.0.0.1:8080/dav///  "_qs << u"http://127.0.0.1:8080/dav/"_qs;
    QTest::newRow("no slash") << u"https://dav.example.com/remote.php/dav"_qs
                              << u"https://dav.example.com/remote.php/dav/"_qs;
    QTest::newRow("server root") << u"http://127.0.0.1"_qs << u"http://127.0.0.1/"_qs;
    QTest::newRow("non-ASCII folder") << u"http://127.0.0.1/同步/"_qs << u"http://127.0.0.1/%E5%90%8C%E6%AD%A5/"_qs;
    QTest::newRow("user information") << u"http://alice@127.0.0.1/dav"_qs << refused;
    QTest::newRow("user and password") << u"https://alice:pw@127.0.0.1/dav/"_qs << refused;
    QTest::newRow("query") << u"http://127.0.0.1/dav/?x=1"_qs << refused;
    QTest::newRow("fragment") << u"http://127.0.0.1/dav#top"_qs << refused;
    QTest::newRow("ftp") << u"ftp://127.0.0.1/dav/"_qs << refused;
    QTest::newRow("file") << u"file:///tmp/dav"_qs << refused;
    QTest::newRow("relative") << u"dav/folder"_qs << u"error: WebDAV 地址不是有效的绝对地址。"_qs;
}

void tst_WebDavRevisionTransport::folderAddressIsChecked()
{
    QFETCH(QString, url);
    QFETCH(QString, result);
    QCOMPARE(ArgumentError(url), result);
}

void tst_WebDavRevisionTransport::prefixAndScopeComeFromTheSettings()
{
    const WebDavRevisionTransport plain(u"http://127.0.0.1:8/dav"_qs, u"alice"_qs, u"pw"_qs, u"  "_qs);
    QCOMPARE(plain.LegacyName(), u"Tamrix-config-v1.json"_qs);
    QCOMPARE(plain.RevisionPrefix(), DefaultPrefix);
    QCOMPARE(plain.Scope(), u"webdav\nhttp://127.0.0.1:8/dav/\nalice\nTamrix-config-v1.json"_qs);

    const WebDavRevisionTransport named(u"http://127.0.0.1:8/dav/"_qs, QString(), QString(), u" work.json "_qs);
    QCOMPARE(named.LegacyName(), u"work.json"_qs);
    QCOMPARE(named.RevisionPrefix(), u"tamrix-sync-v1-"_qs +
                                         Ostrane::Core::CloudSync::CloudSnapshot::Digest(u"work.json"_qs).left(16) +
                                         u"-"_qs);
    QCOMPARE(named.Scope(), u"webdav\nhttp://127.0.0.1:8/dav/\n\nwork.json"_qs);
}

void tst_WebDavRevisionTransport::fileNamesArePercentEncoded()
{
    const WebDavRevisionTransport transport(u"http://127.0.0.1:8/my dav/"_qs, u"小明"_qs, u"密码:1"_qs, QString());
    const auto request = transport.Request(QByteArrayLiteral("GET"), u"a b#?%ä~_.json"_qs);
    QCOMPARE(request.Url.toEncoded(), QByteArrayLiteral("http://127.0.0.1:8/my%20dav/a%20b%23%3F%25%C3%A4~_.json"));
    QCOMPARE(transport.Request(QByteArrayLiteral("PROPFIND")).Url.toEncoded(),
             QByteArrayLiteral("http://127.0.0.1:8/my%20dav/"));
    QCOMPARE(request.Headers.constFirst().first, QByteArrayLiteral("Authorization"));
    QCOMPARE(request.Headers.constFirst().second, QByteArrayLiteral("Basic ") + u"小明:密码:1"_qs.toUtf8().toBase64());
}

void tst_WebDavRevisionTransport::plainHttpOffLoopbackIsLoggedOnce()
{
    const LogWatch log;
    const WebDavRevisionTransport home(u"http://192.0.2.7:5005/dav"_qs, u"alice"_qs, u"hunter2"_qs, QString());
    const WebDavRevisionTransport secure(u"https://192.0.2.7/dav"_qs, u"alice"_qs, u"hunter2"_qs, QString());
    const WebDavRevisionTransport local(u"http://127.0.0.1:5005/dav"_qs, u"alice"_qs, u"hunter2"_qs, QString());
    const QStringList warnings = log.Messages(u"WARN"_qs);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.constFirst().contains(u"192.0.2.7"_qs));
    const QString everything = log.Lines().join(u'\n');
    QVERIFY(!everything.contains(u"alice"_qs));
    QVERIFY(!everything.contains(u"hunter2"_qs));
}

void tst_WebDavRevisionTransport::createdRevisionIsStoredOnceAndNeverReplaced()
{
    Store store;
    REQUIRE_STORE(store);
    const CloudRevision revision = MakeRevision(NewRevisionId(), {NewRevisionId()}, 3);
    const auto created = Run(store.Transport->CreateAsync(revision, {}));
    QVERIFY2(created.Value, qPrintable(created.ErrorText()));
    const QString name = DefaultPrefix + revision.Id() + u".json"_qs;
    QCOMPARE(ReadBytes(store.PathOf(name)), revision.ToJson().toUtf8());

    // Another device publishing under the same id is refused by the server.
    const CloudRevision rival = MakeRevision(revision.Id(), {}, 9);
    const auto second = Run(store.Connect(QString())->CreateAsync(rival, {}));
    const auto refused = second.ErrorAs<CloudTransportException>();
    QVERIFY2(refused, qPrintable(second.ErrorText()));
    QCOMPARE(refused->StatusCode(), std::optional<int>(412));
    QCOMPARE(refused->Message(), u"WebDAV 上传同步版本返回 HTTP 412"_qs);
    QVERIFY(!refused->NeedsReconnect());
    QCOMPARE(ReadBytes(store.PathOf(name)), revision.ToJson().toUtf8());

    const auto listed = Run(store.Connect(QString())->ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QCOMPARE(*listed.Value, QList<CloudRemoteFile>({{name, revision.Id(), false}}));
    const auto read = Run(store.Transport->ReadAsync(listed.Value->constFirst(), {}));
    QCOMPARE(read.Value.value_or(QString()), revision.ToJson());
}

void tst_WebDavRevisionTransport::listingKeepsOnlyThisConfigurationsRevisions()
{
    Store store;
    REQUIRE_STORE(store);
    const CloudRevision first = MakeRevision(NewRevisionId(), {}, 1);
    const CloudRevision second = MakeRevision(NewRevisionId(), {first.Id()}, 2);
    for (const CloudRevision& revision : {first, second})
        QVERIFY(WriteBytes(store.PathOf(DefaultPrefix + revision.Id() + u".json"_qs), revision.ToJson().toUtf8()));
    const QByteArray other = MakeRevision(NewRevisionId(), {}, 5).ToJson().toUtf8();
    const QString id = NewRevisionId();
    QVERIFY(QDir(store.Folder).mkpath(DefaultPrefix + NewRevisionId() + u".json"_qs));
    QVERIFY(QDir(store.Folder).mkpath(u"nested"_qs));
    QVERIFY(WriteBytes(store.PathOf(u"nested/"_qs + DefaultPrefix + NewRevisionId() + u".json"_qs), other));
    QVERIFY(WriteBytes(store.PathOf(u"notes.txt"_qs), "hello"));
    QVERIFY(WriteBytes(store.PathOf(u"Tamrix-config-v1.json"_qs), "{}"));
    QVERIFY(WriteBytes(store.PathOf(DefaultPrefix + id + u".JSON"_qs), other));
    QVERIFY(WriteBytes(store.PathOf(DefaultPrefix + id.left(31) + u".json"_qs), other));
    QVERIFY(WriteBytes(store.PathOf(DefaultPrefix + id + u"a.json"_qs), other));
    QVERIFY(WriteBytes(store.PathOf(DefaultPrefix + u".json"_qs), other));
    QVERIFY(WriteBytes(store.PathOf(u"tamrix-sync-v1-0000000000000000-"_qs + id + u".json"_qs), other));
    QVERIFY(WriteBytes(store.PathOf(u"x"_qs + DefaultPrefix + id + u".json"_qs), other));

    const auto listed = Run(store.Transport->ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QCOMPARE(SortedIds(*listed.Value), SortedIds({{{}, first.Id(), false}, {{}, second.Id(), false}}));
    for (const CloudRemoteFile& file : *listed.Value) {
        QCOMPARE(file.Key, DefaultPrefix + file.RevisionId + u".json"_qs);
        QVERIFY(!file.IsArchive);
    }
}

void tst_WebDavRevisionTransport::folderWithNonAsciiNameWorks()
{
    Store store(u"同步 配置/设备"_qs);
    REQUIRE_STORE(store);
    const CloudRevision revision = MakeRevision(NewRevisionId(), {}, 1);
    const auto created = Run(store.Transport->CreateAsync(revision, {}));
    QVERIFY2(created.Value, qPrintable(created.ErrorText()));
    QVERIFY(QFile::exists(store.PathOf(DefaultPrefix + revision.Id() + u".json"_qs)));
    const auto listed = Run(store.Connect(QString())->ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QCOMPARE(SortedIds(*listed.Value), QStringList{revision.Id()});
}

void tst_WebDavRevisionTransport::differentFileNamesKeepSeparateRevisions()
{
    Store store;
    REQUIRE_STORE(store);
    const auto work = store.Connect(u"work.json"_qs);
    const CloudRevision home = MakeRevision(NewRevisionId(), {}, 1);
    const CloudRevision office = MakeRevision(NewRevisionId(), {}, 2);
    QVERIFY(Run(store.Transport->CreateAsync(home, {})).Value);
    QVERIFY(Run(work->CreateAsync(office, {})).Value);

    const auto homeListing = Run(store.Connect(QString())->ListAsync({}));
    const auto workListing = Run(store.Connect(u"work.json"_qs)->ListAsync({}));
    QVERIFY2(homeListing.Value && workListing.Value, qPrintable(homeListing.ErrorText() + workListing.ErrorText()));
    QCOMPARE(SortedIds(*homeListing.Value), QStringList{home.Id()});
    QCOMPARE(SortedIds(*workListing.Value), QStringList{office.Id()});
}

void tst_WebDavRevisionTransport::missingFolderIsNeverCreated()
{
    Store store;
    REQUIRE_STORE(store);
    WebDavRevisionTransport transport(store.Server.Url(u"/gone/"_qs).toString(), store.Server.User(),
                                      store.Server.Password(), QString());
    const auto listed = Run(transport.ListAsync({}));
    const auto failure = listed.ErrorAs<CloudTransportException>();
    QVERIFY2(failure, qPrintable(listed.ErrorText()));
    QCOMPARE(failure->Message(), u"WebDAV 列举同步版本返回 HTTP 404"_qs);
    QCOMPARE(failure->StatusCode(), std::optional<int>(404));
    QVERIFY(!failure->NeedsReconnect());

    const auto created = Run(transport.CreateAsync(MakeRevision(NewRevisionId(), {}, 1), {}));
    QVERIFY2(created.ErrorAs<CloudTransportException>(), qPrintable(created.ErrorText()));
    QVERIFY(created.ErrorText().startsWith(u"WebDAV 上传同步版本返回 HTTP 4"_qs));
    QCOMPARE(QDir(store.Server.DocumentRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"sync"_qs});
}

void tst_WebDavRevisionTransport::wrongPasswordAsksToReconnect()
{
    Store store;
    REQUIRE_STORE(store);
    const auto wrong = store.Connect(QString(), u"not-the-password"_qs);
    const auto listed = Run(wrong->ListAsync({}));
    const auto failure = listed.ErrorAs<CloudTransportException>();
    QVERIFY2(failure, qPrintable(listed.ErrorText()));
    QCOMPARE(failure->Message(), u"WebDAV 列举同步版本返回 HTTP 401"_qs);
    QVERIFY(failure->NeedsReconnect());
    QVERIFY(!failure->Reason());
}

void tst_WebDavRevisionTransport::legacyFileReadsAsNoneWhenMissingOrEmpty()
{
    Store store;
    REQUIRE_STORE(store);
    const auto missing = Run(store.Transport->ReadLegacyAsync({}));
    QVERIFY2(missing.Value, qPrintable(missing.ErrorText()));
    QVERIFY(!missing.Value->has_value());

    QVERIFY(WriteBytes(store.PathOf(u"Tamrix-config-v1.json"_qs), QByteArray()));
    const auto empty = Run(store.Transport->ReadLegacyAsync({}));
    QVERIFY2(empty.Value, qPrintable(empty.ErrorText()));
    QVERIFY(!empty.Value->has_value());

    QVERIFY(WriteBytes(store.PathOf(u"Tamrix-config-v1.json"_qs), "{\"旧\":1}"));
    const auto present = Run(store.Transport->ReadLegacyAsync({}));
    QVERIFY2(present.Value, qPrintable(present.ErrorText()));
    QCOMPARE(present.Value->value_or(QString()), u"{\"旧\":1}"_qs);
}

void tst_WebDavRevisionTransport::listingThatIsNoMultistatusFails_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("another root") << QByteArray("<?xml version=\"1.0\"?><html><body>index</body></html>")
                                  << u"WebDAV 未返回目录清单。"_qs;
    QTest::newRow("multistatus outside DAV:")
        << QByteArray("<multistatus xmlns=\"urn:other\"/>") << u"WebDAV 未返回目录清单。"_qs;
    QTest::newRow("document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x \"y\">]><D:multistatus xmlns:D=\"DAV:\">"
                      "<D:response><D:href>&x;</D:href></D:response></D:multistatus>")
        << u"WebDAV 目录清单无法解析"_qs;
    QTest::newRow("outside entity") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d SYSTEM \"file:///etc/passwd\">"
                                                  "<D:multistatus xmlns:D=\"DAV:\"/>")
                                    << u"WebDAV 目录清单无法解析"_qs;
    QTest::newRow("broken XML") << QByteArray("<D:multistatus xmlns:D=\"DAV:\"><D:response>")
                                << u"WebDAV 目录清单无法解析"_qs;
    QTest::newRow("not XML") << QByteArray("{\"files\":[]}") << u"WebDAV 目录清单无法解析"_qs;
}

void tst_WebDavRevisionTransport::listingThatIsNoMultistatusFails()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    LoopbackHttpServer server;
    server.Enqueue(Reply::Body(200, body, QByteArrayLiteral("application/xml")));
    WebDavRevisionTransport transport(server.Url(u"/dav/"_qs).toString(), u"alice"_qs, u"pw"_qs, QString());
    const auto listed = Run(transport.ListAsync({}));
    QVERIFY2(listed.ErrorAs<CloudInvalidDataError>(), qPrintable(listed.ErrorText()));
    QVERIFY2(listed.ErrorText().startsWith(message), qPrintable(listed.ErrorText()));
}

void tst_WebDavRevisionTransport::hrefsAreResolvedAndDecoded()
{
    LoopbackHttpServer server;
    const QString folder = server.Url(u"/d%C3%A4v/"_qs).toString();
    const QString port = QString::number(server.Port());
    const QString lowerEscapes = NewRevisionId();
    const QString relative = NewRevisionId();
    const QString absolute = NewRevisionId();
    const QString archive = NewRevisionId().replace(12, 1, u'8');
    const QStringList hrefs{
        u"/d%c3%a4v/"_qs,
        u"/d%c3%a4v/"_qs + DefaultPrefix + lowerEscapes + u".json"_qs,
        DefaultPrefix + relative + u".json"_qs,
        u"http://127.0.0.1:"_qs + port + u"/d%C3%A4v/"_qs + DefaultPrefix + absolute + u".json"_qs,
        u"/d%C3%A4v/"_qs + DefaultPrefix + archive + u".json"_qs,
        u"http://localhost:"_qs + port + u"/d%C3%A4v/"_qs + DefaultPrefix + NewRevisionId() + u".json"_qs,
        u"https://127.0.0.1:"_qs + port + u"/d%C3%A4v/"_qs + DefaultPrefix + NewRevisionId() + u".json"_qs,
        u"http://127.0.0.1:1/d%C3%A4v/"_qs + DefaultPrefix + NewRevisionId() + u".json"_qs,
        u"/d%C3%A4v/sub/"_qs + DefaultPrefix + NewRevisionId() + u".json"_qs,
        u"/d%C3%A4v/sub%2F"_qs + DefaultPrefix + NewRevisionId() + u".json"_qs,
        u"/dav/"_qs + DefaultPrefix + NewRevisionId() + u".json"_qs,
    };
    const CloudRevision packed = MakeRevision(NewRevisionId(), {}, 1);
    server.SetResponder([&](const LoopbackHttpServer::Request& request) {
        if (request.Method == "PROPFIND")
            return Reply::Body(207, Multistatus(hrefs), QByteArrayLiteral("application/xml"));
        return Reply::Body(200, Ostrane::Core::CloudSync::CloudRevisionArchive::ToJson(archive, {packed}).toUtf8());
    });
    WebDavRevisionTransport transport(folder, u"alice"_qs, u"pw"_qs, QString());
    const auto listed = Run(transport.ListAsync({}));
    QVERIFY2(listed.Value, qPrintable(listed.ErrorText()));
    QCOMPARE(
        SortedIds(*listed.Value),
        SortedIds({{{}, lowerEscapes, false}, {{}, relative, false}, {{}, absolute, false}, {{}, packed.Id(), false}}));
    // The archive came apart into the revision it holds, read once.
    QVERIFY(listed.Value->contains(
        CloudRemoteFile{DefaultPrefix + archive + u".json#"_qs + packed.Id(), packed.Id(), false}));
    const QList<LoopbackHttpServer::Request> requests = server.Requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).Header("Depth"), QByteArrayLiteral("1"));
    QCOMPARE(requests.at(0).Body,
             QByteArrayLiteral(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><d:propfind xmlns:d=\"DAV:\"><d:prop><d:resourcetype/>"
                 "</d:prop></d:propfind>"));
    QCOMPARE(requests.at(1).Path, (u"/d%C3%A4v/"_qs + DefaultPrefix + archive + u".json"_qs).toUtf8());
    const auto read = Run(transport.ReadAsync(
        CloudRemoteFile{DefaultPrefix + archive + u".json#"_qs + packed.Id(), packed.Id(), false}, {}));
    QCOMPARE(read.Value.value_or(QString()), packed.ToJson());
    QCOMPARE(server.Requests().size(), 2);
}

void tst_WebDavRevisionTransport::redirectedListingFails()
{
    LoopbackHttpServer elsewhere;
    LoopbackHttpServer server;
    Reply moved = Reply::Body(302, QByteArray(), QByteArrayLiteral("text/plain"));
    moved.ReplyHeaders.append({QByteArrayLiteral("Location"), elsewhere.Url(u"/dav/"_qs).toEncoded()});
    server.Enqueue(moved);
    WebDavRevisionTransport transport(server.Url(u"/dav/"_qs).toString(), u"alice"_qs, u"pw"_qs, QString());
    const auto listed = Run(transport.ListAsync({}));
    QCOMPARE(listed.ErrorText(), u"WebDAV 列举同步版本返回 HTTP 302"_qs);
    QVERIFY(elsewhere.Requests().isEmpty());
}

void tst_WebDavRevisionTransport::changedReadBackIsRefused()
{
    // A store of 30 revisions that the run publishes a 31st to.
    QList<CloudRevision> chain = Tamrix::Test::CloudSync::MakeChain(30);
    const CloudRevision revision = MakeRevision(NewRevisionId(), {chain.constLast().Id()}, 30);
    const CloudRevision changed = MakeRevision(revision.Id(), {chain.constLast().Id()}, 31);
    QStringList hrefs;
    for (const CloudRevision& stored : chain)
        hrefs.append(u"/dav/"_qs + DefaultPrefix + stored.Id() + u".json"_qs);
    LoopbackHttpServer server;
    server.SetResponder([&](const LoopbackHttpServer::Request& request) {
        if (request.Method == "PROPFIND")
            return Reply::Body(207, Multistatus(hrefs), QByteArrayLiteral("application/xml"));
        if (request.Method == "PUT")
            return Reply::Body(201, QByteArray(), QByteArrayLiteral("text/plain"));
        return Reply::Body(200, changed.ToJson().toUtf8());
    });
    WebDavRevisionTransport transport(server.Url(u"/dav/"_qs).toString(), u"alice"_qs, u"pw"_qs, QString());
    QVERIFY(Run(transport.ListAsync({})).Value);
    const auto created = Run(transport.CreateAsync(revision, {}));
    QVERIFY(created.ErrorAs<CloudIoError>());
    QCOMPARE(created.ErrorText(), u"WebDAV 修订回读校验失败。"_qs);
    const QList<LoopbackHttpServer::Request> requests = server.Requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(1).Method, QByteArrayLiteral("PUT"));
    QCOMPARE(requests.at(1).Header("If-None-Match"), QByteArrayLiteral("*"));
    QCOMPARE(requests.at(1).Header("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
    QCOMPARE(requests.at(1).Body, revision.ToJson().toUtf8());
    QCOMPARE(requests.at(2).Method, QByteArrayLiteral("GET"));

    // The archive never learnt of the file, so compaction will not pack
    // what it cannot vouch for.
    chain.append(revision);
    const auto compacted = Run(transport.CompactAsync(chain, [] { return true; }, {}));
    QCOMPARE(compacted.ErrorText(), u"归档输入未完整覆盖已列举的源修订，未清理任何文件。"_qs);
    QCOMPARE(server.Requests().size(), 3);
}

QTEST_GUILESS_MAIN(tst_WebDavRevisionTransport)
#include "tst_WebDavRevisionTransport.moc"
