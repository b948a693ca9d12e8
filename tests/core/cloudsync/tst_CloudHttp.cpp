#include "CloudSyncTestSupport.h"
#include "core/cloudsync/CloudHttp.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/net/HttpRequestError.h"
#include "support/LoopbackHttpServer.h"

#include <QSignalSpy>
#include <QTest>

using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::CloudSync::CloudDecodingError;
using Ostrane::Core::CloudSync::CloudHttp;
using Ostrane::Core::CloudSync::CloudInvalidDataError;
using Ostrane::Core::CloudSync::CloudRequestTimeoutException;
using Ostrane::Core::CloudSync::CloudTransportException;
using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpRequest;
using Ostrane::Core::Net::HttpRequestError;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::CloudSync::Run;
using Reply = LoopbackHttpServer::Reply;

namespace {

const QString Operation = u"WebDAV 列举同步版本"_qs;
const QString Cap = u"云服务响应超过 20 MB 限制。"_qs;
constexpr qint64 Limit = CloudHttp::MaxResponseBytes;

HttpRequest Get(const QUrl& url, const QByteArray& authorization = QByteArrayLiteral("Basic dTpw"))
{
    HttpRequest request;
    request.Url = url;
    request.Headers.append({QByteArrayLiteral("Authorization"), authorization});
    return request;
}

QByteArray GoogleError(const QStringList& reasons)
{
    QByteArray errors;
    for (const QString& reason : reasons)
        errors += (errors.isEmpty() ? "" : ",") + QByteArray("{\"reason\":\"") + reason.toUtf8() + "\"}";
    return "{\"error\":{\"code\":403,\"errors\":[" + errors + "]}}";
}

// A body of that many bytes sent without a length, in one chunked piece.
Reply Unannounced(qint64 size)
{
    Reply reply;
    reply.NoLength = true;
    reply.Chunks.append({QByteArray(size, 'a'), 0});
    return reply;
}

} // namespace

class tst_CloudHttp : public QObject
{
    Q_OBJECT

private slots:
    void failedStatusesMapToMessages_data();
    void failedStatusesMapToMessages();
    void successReturnsTheText();
    void notFoundCanMeanAbsence();
    void redirectIsNotFollowed();
    void responseSizeIsCapped_data();
    void responseSizeIsCapped();
    void declaredOverflowFailsBeforeTheBody();
    void invalidUtf8Fails();
    void timeLimitEndsTheRequest();
    void timeoutMessageWritesTheSeconds_data();
    void timeoutMessageWritesTheSeconds();
    void cancelledCallerNeverGetsATimeout_data();
    void cancelledCallerNeverGetsATimeout();
    void noAnswerIsTheClientsError();
};

void tst_CloudHttp::failedStatusesMapToMessages_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<bool>("needsReconnect");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("suffix");

    const QByteArray basic = QByteArrayLiteral("Basic dTpw");
    const QByteArray bearer = QByteArrayLiteral("Bearer ya29.token");
    const QString quota = u"：请求过于频繁或配额不足，请稍后重试。"_qs;
    const QString permissions =
        u"：未授予云盘文件同步权限，请重新登录并在 Google 授权页勾选 Tamrix 的云端文件权限。"_qs;
    QTest::newRow("404") << 404 << QByteArray("missing") << basic << false << QString() << QString();
    QTest::newRow("500") << 500 << QByteArray("boom") << basic << false << QString() << QString();
    QTest::newRow("412 of a conditional upload") << 412 << QByteArray() << basic << false << QString() << QString();
    QTest::newRow("401 basic") << 401 << QByteArray() << basic << true << QString() << QString();
    QTest::newRow("401 bearer") << 401 << GoogleError({u"rateLimitExceeded"_qs}) << bearer << true << QString()
                                << QString();
    // A WebDAV server's body is never read for reasons.
    QTest::newRow("403 basic") << 403 << GoogleError({u"rateLimitExceeded"_qs}) << basic << true << QString()
                               << QString();
    QTest::newRow("403 bearer quota") << 403 << GoogleError({u"rateLimitExceeded"_qs}) << bearer << false
                                      << u"quotaExceeded"_qs << quota;
    QTest::newRow("403 bearer first row wins") << 403 << GoogleError({u"authError"_qs, u"dailyLimitExceeded"_qs})
                                               << bearer << true << u"insufficientPermissions"_qs << permissions;
    QTest::newRow("403 bearer file permissions")
        << 403 << GoogleError({u"insufficientFilePermissions"_qs}) << bearer << false
        << u"insufficientFilePermissions"_qs << u"：当前账号无权访问某个同步文件，请检查文件权限。"_qs;
    QTest::newRow("403 bearer html") << 403 << QByteArray("<html><body>Forbidden</body></html>") << bearer << false
                                     << QString() << QString();
    QTest::newRow("403 bearer unknown reason")
        << 403 << GoogleError({u"somethingElse"_qs}) << bearer << false << QString() << QString();
    // The scheme is matched as written.
    QTest::newRow("403 lower-case bearer") << 403 << GoogleError({u"rateLimitExceeded"_qs})
                                           << QByteArray("bearer ya29.token") << true << QString() << QString();
}

void tst_CloudHttp::failedStatusesMapToMessages()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, authorization);
    QFETCH(bool, needsReconnect);
    QFETCH(QString, reason);
    QFETCH(QString, suffix);
    LoopbackHttpServer server;
    server.Enqueue(Reply::Body(status, body));

    const auto outcome =
        Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url(), authorization), {}, false, Operation));
    const auto failure = outcome.ErrorAs<CloudTransportException>();
    QVERIFY2(failure, qPrintable(outcome.ErrorText()));
    QCOMPARE(failure->Message(), Operation + u"返回 HTTP "_qs + QString::number(status) + suffix);
    QCOMPARE(failure->StatusCode(), std::optional<int>(status));
    QCOMPARE(failure->NeedsReconnect(), needsReconnect);
    QCOMPARE(failure->Reason().value_or(QString()), reason);
    QCOMPARE(failure->Reason().has_value(), !reason.isEmpty());
}

void tst_CloudHttp::successReturnsTheText()
{
    LoopbackHttpServer server;
    // 207 Multi-Status is a success like 200; a leading byte-order mark stays.
    server.Enqueue(Reply::Body(207, QByteArray("\xEF\xBB\xBF<d:multistatus>同步</d:multistatus>"),
                               QByteArrayLiteral("application/xml")));
    HttpRequest request = Get(server.Url(u"/dav/"_qs));
    request.Method = QByteArrayLiteral("PROPFIND");
    request.Headers.append({QByteArrayLiteral("Depth"), QByteArrayLiteral("1")});
    request.Headers.append({QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*")});
    request.Body = QByteArrayLiteral("<x/>");

    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), request, {}, false, Operation));
    QVERIFY2(outcome.Value, qPrintable(outcome.ErrorText()));
    QCOMPARE(*outcome.Value, u"\uFEFF<d:multistatus>同步</d:multistatus>"_qs);
    const LoopbackHttpServer::Request seen = server.Requests().constFirst();
    QCOMPARE(seen.Method, QByteArrayLiteral("PROPFIND"));
    QCOMPARE(seen.Header("Authorization"), QByteArrayLiteral("Basic dTpw"));
    QCOMPARE(seen.Header("If-None-Match"), QByteArrayLiteral("*"));
    QCOMPARE(seen.Header("Depth"), QByteArrayLiteral("1"));
    QCOMPARE(seen.Body, QByteArrayLiteral("<x/>"));
}

void tst_CloudHttp::notFoundCanMeanAbsence()
{
    LoopbackHttpServer server;
    server.Enqueue(Reply::Body(404, QByteArrayLiteral("<html>not here</html>"), QByteArrayLiteral("text/html")));
    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), {}, true, Operation));
    QVERIFY2(outcome.Value, qPrintable(outcome.ErrorText()));
    QCOMPARE(*outcome.Value, QString());
}

void tst_CloudHttp::redirectIsNotFollowed()
{
    LoopbackHttpServer elsewhere;
    elsewhere.Enqueue(Reply::Body(200, QByteArrayLiteral("landing")));
    LoopbackHttpServer server;
    Reply redirect = Reply::Body(302, QByteArrayLiteral("moved"), QByteArrayLiteral("text/plain"));
    redirect.ReplyHeaders.append({QByteArrayLiteral("Location"), elsewhere.Url(u"/landing"_qs).toEncoded()});
    server.Enqueue(redirect);

    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), {}, false, Operation));
    const auto failure = outcome.ErrorAs<CloudTransportException>();
    QVERIFY2(failure, qPrintable(outcome.ErrorText()));
    QCOMPARE(failure->Message(), Operation + u"返回 HTTP 302"_qs);
    QCOMPARE(failure->StatusCode(), std::optional<int>(302));
    QVERIFY(elsewhere.Requests().isEmpty());
}

void tst_CloudHttp::responseSizeIsCapped_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("declared");
    QTest::newRow("declared exactly 20 MB") << Limit << true;
    QTest::newRow("unannounced exactly 20 MB") << Limit << false;
    QTest::newRow("declared one byte over") << Limit + 1 << true;
    QTest::newRow("unannounced one byte over") << Limit + 1 << false;
    QTest::newRow("unannounced far over") << Limit + 5 * 8192 + 17 << false;
}

void tst_CloudHttp::responseSizeIsCapped()
{
    QFETCH(qint64, size);
    QFETCH(bool, declared);
    LoopbackHttpServer server;
    server.Enqueue(declared ? Reply::Body(200, QByteArray(size, 'a')) : Unannounced(size));
    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), {}, false, Operation));
    if (size <= Limit) {
        QVERIFY2(outcome.Value, qPrintable(outcome.ErrorText()));
        QCOMPARE(outcome.Value->size(), Limit);
    } else {
        QVERIFY(outcome.ErrorAs<CloudInvalidDataError>());
        QCOMPARE(outcome.ErrorText(), Cap);
    }
}

void tst_CloudHttp::declaredOverflowFailsBeforeTheBody()
{
    // The body is held back for good: only the declared length can fail it.
    LoopbackHttpServer server;
    Reply reply;
    reply.ReplyHeaders.append({QByteArrayLiteral("Content-Length"), QByteArray::number(Limit + 1)});
    reply.Chunks.append({QByteArray(16, 'a'), 0, true});
    server.Enqueue(reply);
    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), {}, false, Operation));
    QVERIFY(outcome.ErrorAs<CloudInvalidDataError>());
    QCOMPARE(outcome.ErrorText(), Cap);
}

void tst_CloudHttp::invalidUtf8Fails()
{
    LoopbackHttpServer server;
    // Also on a failed answer: the body is decoded before the status counts.
    server.Enqueue(Reply::Body(200, QByteArray("ok \xC3\x28 then")));
    server.Enqueue(Reply::Body(500, QByteArray("\xFF\xFE")));
    for (int i = 0; i < 2; ++i) {
        const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), {}, false, Operation));
        QVERIFY2(outcome.ErrorAs<CloudDecodingError>(), qPrintable(outcome.ErrorText()));
        QVERIFY(outcome.ErrorText().startsWith(Operation));
    }
}

void tst_CloudHttp::timeLimitEndsTheRequest()
{
    LoopbackHttpServer server;
    Reply silent;
    silent.NoAnswer = true;
    server.Enqueue(silent);
    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), {}, false, Operation,
                                                  std::chrono::milliseconds(2500)));
    const auto timeout = outcome.ErrorAs<CloudRequestTimeoutException>();
    QVERIFY2(timeout, qPrintable(outcome.ErrorText()));
    QCOMPARE(timeout->Message(), u"WebDAV 列举同步版本请求超时（2.5 秒）。"_qs);
    // The cancellation that ended the request is its cause.
    bool causeIsCancellation = false;
    try {
        timeout->rethrow_nested();
    } catch (const OperationCanceledError&) {
        causeIsCancellation = true;
    } catch (...) {
    }
    QVERIFY(causeIsCancellation);
}

void tst_CloudHttp::timeoutMessageWritesTheSeconds_data()
{
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("default") << int(CloudHttp::DefaultTimeout.count()) << u"30"_qs;
    QTest::newRow("half") << 2500 << u"2.5"_qs;
    QTest::newRow("milliseconds") << 1234 << u"1.234"_qs;
    QTest::newRow("long") << 3600000 << u"3600"_qs;
}

void tst_CloudHttp::timeoutMessageWritesTheSeconds()
{
    QFETCH(int, limitMs);
    QFETCH(QString, seconds);
    QCOMPARE(CloudRequestTimeoutException::MessageFor(Operation, std::chrono::milliseconds(limitMs)),
             Operation + u"请求超时（"_qs + seconds + u" 秒）。"_qs);
}

void tst_CloudHttp::cancelledCallerNeverGetsATimeout_data()
{
    QTest::addColumn<bool>("beforeSending");
    QTest::newRow("while waiting for the answer") << false;
    QTest::newRow("before sending") << true;
}

void tst_CloudHttp::cancelledCallerNeverGetsATimeout()
{
    QFETCH(bool, beforeSending);
    LoopbackHttpServer server;
    Reply silent;
    silent.NoAnswer = true;
    server.Enqueue(silent);
    std::stop_source caller;
    if (beforeSending)
        caller.request_stop();
    else
        QObject::connect(&server, &LoopbackHttpServer::RequestReceived, &server, [&caller] { caller.request_stop(); });
    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), caller.get_token(), false,
                                                  Operation, std::chrono::seconds(60)));
    QVERIFY2(outcome.ErrorAs<OperationCanceledError>(), qPrintable(outcome.ErrorText()));
    QVERIFY(!outcome.ErrorAs<CloudRequestTimeoutException>());
    QCOMPARE(server.Requests().size(), beforeSending ? 0 : 1);
}

void tst_CloudHttp::noAnswerIsTheClientsError()
{
    // The connection breaks off in the middle of the body.
    LoopbackHttpServer server;
    Reply cut = Reply::Body(200, QByteArrayLiteral("partial"));
    cut.CloseMidBody = true;
    server.Enqueue(cut);
    const auto outcome = Run(CloudHttp::ReadAsync(CloudHttp::Client(), Get(server.Url()), {}, false, Operation));
    QVERIFY2(outcome.ErrorAs<HttpRequestError>(), qPrintable(outcome.ErrorText()));
    QVERIFY(outcome.ErrorText().startsWith(Operation));
}

QTEST_GUILESS_MAIN(tst_CloudHttp)
#include "tst_CloudHttp.moc"
