#include "CloudSyncTestSupport.h"
#include "core/cloudsync/WebDavSyncService.h"
#include "support/LoopbackHttpServer.h"
#include "support/WebDavTestServer.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace std::chrono_literals;
using Ostrane::Core::CloudSync::CloudSyncResult;
using Ostrane::Core::CloudSync::WebDavSyncService;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::WebDavTestServer;
using Tamrix::Test::CloudSync::Run;
using Reply = LoopbackHttpServer::Reply;

namespace {

CloudSyncResult Wait(QCoro::Task<CloudSyncResult> task)
{
    return Run(std::move(task)).Value.value_or(CloudSyncResult::Fail(u"<threw>"_qs));
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_WebDavSyncService : public QObject
{
    Q_OBJECT

private slots:
    void againstLighttpd()
    {
        WebDavTestServer server;
        QVERIFY2(server.IsRunning(), qPrintable(server.ErrorText()));
        QDir().mkpath(QDir(server.DocumentRoot()).filePath(u"backup"_qs));
        const QString folder = server.Url(u"/backup/"_qs).toString();
        const WebDavSyncService service(folder, server.User(), server.Password());

        QVERIFY(Wait(service.TestConnectionAsync()).Succeeded);
        QCOMPARE(Wait(WebDavSyncService(folder, server.User(), u"wrong"_qs).TestConnectionAsync()).Message,
                 u"认证失败：用户名或密码/Token 不正确"_qs);
        const WebDavSyncService missing(server.Url(u"/none"_qs).toString(), server.User(), server.Password());
        QCOMPARE(Wait(missing.TestConnectionAsync()).Message, u"路径不存在 (404)，请检查 WebDAV 地址是否正确"_qs);

        const CloudSyncResult absent = Wait(service.DownloadAsync(u"my backup.json"_qs));
        QVERIFY(!absent.Succeeded);
        QVERIFY(absent.RemoteMissing);

        const CloudSyncResult uploaded = Wait(service.UploadAsync(u"{\"ini\":\"é\"}"_qs, u"my backup.json"_qs));
        QVERIFY2(uploaded.Succeeded, qPrintable(uploaded.Message));
        QCOMPARE(ReadBytes(QDir(server.DocumentRoot()).filePath(u"backup/my backup.json"_qs)),
                 u"{\"ini\":\"é\"}"_qs.toUtf8());
        const CloudSyncResult downloaded = Wait(service.DownloadAsync(u"my backup.json"_qs));
        QVERIFY2(downloaded.Succeeded, qPrintable(downloaded.Message));
        QCOMPARE(downloaded.Content, u"{\"ini\":\"é\"}"_qs);

        const WebDavSyncService below(server.Url(u"/none/deeper"_qs).toString(), server.User(), server.Password());
        QCOMPARE(Wait(below.UploadAsync(u"{}"_qs, u"x.json"_qs)).Message,
                 u"上传失败 (409 Conflict)：目标路径不存在，请确保 WebDAV 地址指向有效目录"_qs);
        const CloudSyncResult unauthorised =
            Wait(WebDavSyncService(folder, server.User(), u"wrong"_qs).UploadAsync(u"{}"_qs, u"x.json"_qs));
        QVERIFY(unauthorised.AuthRequired);
    }

    void answersOfAnyServer_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString body300 = QString(300, u'b');
        QTest::newRow("test 405") << 0 << 405 << u"连接测试失败 (HTTP 405)："_qs + QString(200, u'b');
        QTest::newRow("test 403") << 0 << 403 << u"服务器拒绝访问 (403 Forbidden)，请检查权限设置"_qs;
        QTest::newRow("upload 507") << 1 << 507 << u"服务器存储空间不足 (507)"_qs;
        QTest::newRow("upload 202") << 1 << 202 << u"上传失败 (HTTP 202)："_qs + QString(200, u'b');
        QTest::newRow("download 500") << 2 << 500 << u"下载失败 (HTTP 500)："_qs + QString(200, u'b');
        QTest::newRow("download 401") << 2 << 401 << u"认证失败：用户名或密码/Token 不正确"_qs;
    }
    void answersOfAnyServer()
    {
        QFETCH(int, operation);
        QFETCH(int, status);
        QFETCH(QString, message);
        LoopbackHttpServer server;
        server.Enqueue(Reply::Body(status, QByteArray(300, 'b'), "text/plain"));
        const WebDavSyncService service(server.Url(u"/dav"_qs).toString(), u"u"_qs, u"p"_qs);
        const CloudSyncResult result = Wait(operation == 0   ? service.TestConnectionAsync()
                                            : operation == 1 ? service.UploadAsync(u"{}"_qs, u"f.json"_qs)
                                                             : service.DownloadAsync(u"f.json"_qs));
        QVERIFY(!result.Succeeded);
        QCOMPARE(result.Message, message);
    }

    void silenceTimesOut()
    {
        LoopbackHttpServer server;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
        const WebDavSyncService service(server.Url(u"/dav"_qs).toString(), u"u"_qs, u"p"_qs, {300ms, 300ms});
        QCOMPARE(Wait(service.TestConnectionAsync()).Message, u"连接超时，请检查地址是否正确或网络是否通畅"_qs);
        QCOMPARE(Wait(service.UploadAsync(u"{}"_qs, u"f.json"_qs)).Message, u"上传超时，请检查网络连接"_qs);
        QCOMPARE(Wait(service.DownloadAsync(u"f.json"_qs)).Message, u"下载超时，请检查网络连接"_qs);
    }

    void addressAndAuthorization()
    {
        LoopbackHttpServer server;
        server.Enqueue(Reply::Body(200, "{}"));
        const WebDavSyncService anonymous(server.Url(u"/dav//"_qs).toString(), QString(), QString());
        QVERIFY(Wait(anonymous.DownloadAsync(u"a b+c.json"_qs)).Succeeded);
        const WebDavSyncService named(server.Url(u"/dav/"_qs).toString(), u"ü"_qs, u"p:w"_qs);
        QVERIFY(Wait(named.DownloadAsync(u"x.json"_qs)).Succeeded);
        const QList<LoopbackHttpServer::Request> requests = server.Requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].Path, QByteArray("/dav/a%20b%2Bc.json"));
        QVERIFY(requests[0].Header("Authorization").isNull());
        QCOMPARE(requests[1].Header("Authorization"), "Basic " + u"ü:p:w"_qs.toUtf8().toBase64());
    }

    void downloadsAreBoundedAndStayAtTheOrigin()
    {
        LoopbackHttpServer elsewhere;
        elsewhere.Enqueue(Reply::Body(200, "{}"));
        LoopbackHttpServer server;
        Reply redirect = Reply::Body(302, QByteArray());
        redirect.ReplyHeaders.append({"Location", elsewhere.Url(u"/stolen"_qs).toEncoded()});
        server.Enqueue(redirect);
        const WebDavSyncService service(server.Url(u"/dav"_qs).toString(), u"u"_qs, u"p"_qs);
        QVERIFY(!Wait(service.DownloadAsync(u"f.json"_qs)).Succeeded);
        QVERIFY(elsewhere.Requests().isEmpty());

        LoopbackHttpServer big;
        big.Enqueue(Reply::Body(200, QByteArray(WebDavSyncService::MaxDownloadBytes + 1, 'x')));
        const WebDavSyncService bigService(big.Url(u"/dav"_qs).toString(), u"u"_qs, u"p"_qs);
        QCOMPARE(Wait(bigService.DownloadAsync(u"f.json"_qs)).Message, u"下载异常：云服务响应超过 20 MB 限制。"_qs);
    }
};

QTEST_GUILESS_MAIN(tst_WebDavSyncService)
#include "tst_WebDavSyncService.moc"
