#include "core/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTest>

using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpOutcome;
using Ostrane::Core::Net::HttpRequest;
using Ostrane::Core::Net::HttpResponse;
using Ostrane::Core::Net::HttpStream;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(HttpOutcome)

namespace {

template<typename T> bool Finishes(const QFuture<T>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
}

HttpRequest Get(const QUrl& url, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    HttpRequest request;
    request.Url = url;
    request.Timeout = timeout;
    return request;
}

// A body that keeps coming in small pieces for far longer than any time-out here.
Reply EndlessStream()
{
    Reply reply;
    for (int i = 0; i < 1000; ++i)
        reply.Chunks.append({QByteArrayLiteral("data: piece\n\n"), 20});
    return reply;
}

} // namespace

class tst_HttpClient : public QObject
{
    Q_OBJECT

private slots:
    void requestAndAnswerTravelWhole()
    {
        LoopbackHttpServer server;
        QVERIFY(server.IsListening());
        server.Enqueue(Reply::Body(201, QByteArrayLiteral("{\"ok\":true}")));
        HttpClient client;
        HttpRequest request = Get(server.Url(u"/v1/chat?x=1"_qs));
        request.Method = QByteArrayLiteral("POST");
        request.Headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                           {QByteArrayLiteral("X-Probe"), QByteArrayLiteral("7")}};
        request.Body = QByteArrayLiteral("{\"q\":\"\xe4\xbd\xa0\"}");

        const QFuture<HttpResponse> answer = client.SendAsync(request);
        QVERIFY(Finishes(answer));
        const HttpResponse response = answer.result();
        QCOMPARE(response.Outcome, HttpOutcome::Completed);
        QCOMPARE(response.Status, 201);
        QCOMPARE(response.Body, QByteArrayLiteral("{\"ok\":true}"));
        QCOMPARE(response.Header(QByteArrayLiteral("content-type")), QByteArrayLiteral("application/json"));

        QCOMPARE(server.Requests().size(), 1);
        const LoopbackHttpServer::Request seen = server.Requests().constFirst();
        QCOMPARE(seen.Method, QByteArrayLiteral("POST"));
        QCOMPARE(seen.Path, QByteArrayLiteral("/v1/chat?x=1"));
        QCOMPARE(seen.Header(QByteArrayLiteral("x-probe")), QByteArrayLiteral("7"));
        QCOMPARE(seen.Body, request.Body);
    }

    void reasonPhraseIsKeptAsWritten_data()
    {
        QTest::addColumn<bool>("override");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("kept");
        QTest::newRow("usual phrase") << false << QByteArray() << u"Unauthorized"_qs;
        QTest::newRow("own phrase") << true << QByteArray("Key Refused") << u"Key Refused"_qs;
        QTest::newRow("no phrase") << true << QByteArray() << u""_qs;
    }

    void reasonPhraseIsKeptAsWritten()
    {
        QFETCH(bool, override);
        QFETCH(QByteArray, written);
        QFETCH(QString, kept);
        LoopbackHttpServer server;
        Reply reply = Reply::Body(401, QByteArrayLiteral("{}"));
        if (override)
            reply.Reason = written;
        server.Enqueue(reply);
        HttpClient client;
        const QFuture<HttpResponse> answer = client.SendAsync(Get(server.Url()));
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Status, 401);
        QCOMPARE(answer.result().ReasonPhrase, kept);
    }

    void standardReasonPhrases()
    {
        QCOMPARE(Ostrane::Core::Net::StandardReasonPhrase(401), u"Unauthorized"_qs);
        QCOMPARE(Ostrane::Core::Net::StandardReasonPhrase(404), u"Not Found"_qs);
        QCOMPARE(Ostrane::Core::Net::StandardReasonPhrase(499), u""_qs);
    }

    void failuresAreToldApart_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<qint64>("maxBody");
        QTest::addColumn<HttpOutcome>("outcome");

        Reply silent;
        silent.NoAnswer = true;
        Reply cut = Reply::Body(200, QByteArrayLiteral("partial"));
        cut.CloseMidBody = true;
        Reply longStream;
        for (int i = 0; i < 20; ++i)
            longStream.Chunks.append({QByteArray(100, 'x'), 5});

        // The idle time never grows: only the whole-exchange limit ends it.
        QTest::newRow("stream that keeps sending")
            << EndlessStream() << 400 << qint64(1 << 20) << HttpOutcome::TimedOut;
        QTest::newRow("no answer") << silent << 300 << qint64(1 << 20) << HttpOutcome::TimedOut;
        QTest::newRow("announced body over the cap")
            << Reply::Body(200, QByteArray(2000, 'x')) << 20000 << qint64(1000) << HttpOutcome::BodyTooLarge;
        QTest::newRow("streamed body over the cap") << longStream << 20000 << qint64(1000) << HttpOutcome::BodyTooLarge;
        QTest::newRow("connection closed mid-body") << cut << 20000 << qint64(1 << 20) << HttpOutcome::NetworkError;
        QTest::newRow("error status is still an answer")
            << Reply::Body(429, QByteArrayLiteral("slow down")) << 20000 << qint64(1 << 20) << HttpOutcome::Completed;
    }

    void failuresAreToldApart()
    {
        QFETCH(Reply, reply);
        QFETCH(int, timeoutMs);
        QFETCH(qint64, maxBody);
        QFETCH(HttpOutcome, outcome);
        LoopbackHttpServer server;
        server.Enqueue(reply);
        HttpClient client;
        HttpRequest request = Get(server.Url(), std::chrono::milliseconds(timeoutMs));
        request.MaxBodyBytes = maxBody;

        const QFuture<HttpResponse> answer = client.SendAsync(request);
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Outcome, outcome);
        if (outcome != HttpOutcome::Completed)
            QVERIFY(answer.result().Body.isEmpty());
    }

    void callerCancellationIsNotATimeOut()
    {
        LoopbackHttpServer server;
        server.Enqueue(EndlessStream());
        QSignalSpy received(&server, &LoopbackHttpServer::RequestReceived);
        HttpClient client;
        std::stop_source cancel;

        const QFuture<HttpResponse> answer = client.SendAsync(Get(server.Url()), cancel.get_token());
        QVERIFY(received.wait(20000));
        cancel.request_stop();
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Outcome, HttpOutcome::Canceled);

        // A token that fired before the request never reaches the server.
        const QFuture<HttpResponse> late = client.SendAsync(Get(server.Url()), cancel.get_token());
        QVERIFY(Finishes(late));
        QCOMPARE(late.result().Outcome, HttpOutcome::Canceled);
        QCOMPARE(server.Requests().size(), 1);
    }

    // The program's exit stops the client with requests still out; whoever
    // awaits them gets a failure instead of a future without a result.
    void stopAnswersEveryExchange()
    {
        LoopbackHttpServer server;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
        server.Enqueue(silent);
        QSignalSpy received(&server, &LoopbackHttpServer::RequestReceived);
        HttpClient client;

        const QFuture<HttpResponse> whole = client.SendAsync(Get(server.Url()));
        const QFuture<std::shared_ptr<HttpStream>> opening = client.OpenStreamAsync(Get(server.Url()));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 20000);
        client.Stop();
        const QFuture<HttpResponse> afterStop = client.SendAsync(Get(server.Url()));
        const QFuture<std::shared_ptr<HttpStream>> streamAfterStop = client.OpenStreamAsync(Get(server.Url()));

        for (const QFuture<HttpResponse>& answer : {whole, afterStop}) {
            QVERIFY(answer.isFinished());
            QCOMPARE(answer.resultCount(), 1);
            QCOMPARE(answer.result().Outcome, HttpOutcome::NetworkError);
            QVERIFY(!answer.result().ErrorText.isEmpty());
        }
        for (const QFuture<std::shared_ptr<HttpStream>>& stream : {opening, streamAfterStop}) {
            QVERIFY(stream.isFinished());
            QCOMPARE(stream.resultCount(), 1);
            QCOMPARE(stream.result()->Outcome(), HttpOutcome::NetworkError);
            const QFuture<std::optional<QByteArray>> read = stream.result()->ReadAsync();
            QVERIFY(read.isFinished());
            QVERIFY(!read.result().has_value());
        }
    }

    void streamOpensAtTheHeadersAndHandsOverTheBody()
    {
        LoopbackHttpServer server;
        Reply reply;
        reply.ReplyHeaders = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream")}};
        // The rest of the body comes much later than the test runs.
        reply.Chunks = {{QByteArrayLiteral("first"), 0}, {QByteArrayLiteral("rest"), 600000}};
        server.Enqueue(reply);
        server.Enqueue(Reply::Body(200, QByteArrayLiteral("one two three")));
        HttpClient client;
        std::stop_source cancel;

        QFuture<std::shared_ptr<HttpStream>> opening = client.OpenStreamAsync(Get(server.Url()), cancel.get_token());
        QVERIFY(Finishes(opening));
        std::shared_ptr<HttpStream> stream = opening.result();
        QCOMPARE(stream->Status(), 200);
        QCOMPARE(stream->Header(QByteArrayLiteral("Content-Type")), QByteArrayLiteral("text/event-stream"));
        QByteArray body;
        while (body.size() < 5) {
            const QFuture<std::optional<QByteArray>> read = stream->ReadAsync();
            QVERIFY(Finishes(read));
            QVERIFY(read.result().has_value());
            body += *read.result();
        }
        QCOMPARE(body, QByteArrayLiteral("first"));
        const QFuture<std::optional<QByteArray>> pending = stream->ReadAsync();
        QVERIFY(!pending.isFinished());
        // The caller's token ends the exchange and the waiting read.
        cancel.request_stop();
        QVERIFY(Finishes(pending));
        QVERIFY(!pending.result().has_value());
        QCOMPARE(stream->Outcome(), HttpOutcome::Canceled);

        opening = client.OpenStreamAsync(Get(server.Url()));
        QVERIFY(Finishes(opening));
        stream = opening.result();
        body.clear();
        for (;;) {
            const QFuture<std::optional<QByteArray>> read = stream->ReadAsync();
            QVERIFY(Finishes(read));
            if (!read.result())
                break;
            body += *read.result();
        }
        QCOMPARE(body, QByteArrayLiteral("one two three"));
        QCOMPARE(stream->Outcome(), HttpOutcome::Completed);
    }

    void redirectToAnotherOriginIsNotFollowed()
    {
        LoopbackHttpServer elsewhere;
        elsewhere.Enqueue(Reply::Body(200, QByteArrayLiteral("secret landing")));
        LoopbackHttpServer server;
        Reply redirect = Reply::Body(302, {});
        redirect.ReplyHeaders.append({QByteArrayLiteral("Location"), elsewhere.Url(u"/landing"_qs).toEncoded()});
        server.Enqueue(redirect);
        HttpClient client;
        HttpRequest request = Get(server.Url());
        request.Headers = {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer k")}};

        const QFuture<HttpResponse> answer = client.SendAsync(request);
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Outcome, HttpOutcome::NetworkError);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(elsewhere.Requests().isEmpty());
    }

    void redirectIsTheAnswerWhenRedirectsAreOff()
    {
        LoopbackHttpServer server;
        Reply redirect = Reply::Body(302, QByteArrayLiteral("moved"), QByteArrayLiteral("text/plain"));
        // Even a redirect within the origin stays unfollowed.
        redirect.ReplyHeaders.append({QByteArrayLiteral("Location"), server.Url(u"/landing"_qs).toEncoded()});
        server.Enqueue(redirect);
        HttpClient client;
        HttpRequest request = Get(server.Url());
        request.Redirects = Ostrane::Core::Net::HttpRedirects::Never;

        const QFuture<HttpResponse> answer = client.SendAsync(request);
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Outcome, HttpOutcome::Completed);
        QCOMPARE(answer.result().Status, 302);
        QCOMPARE(answer.result().Body, QByteArrayLiteral("moved"));
        QCOMPARE(server.Requests().size(), 1);

        const QFuture<std::shared_ptr<HttpStream>> opened = client.OpenStreamAsync(request);
        QVERIFY(Finishes(opened));
        QCOMPARE(opened.result()->Status(), 302);
        QCOMPARE(server.Requests().size(), 2);
    }

    void onlyHttpAndHttpsAreFetched()
    {
        HttpClient client;
        const QFuture<HttpResponse> answer = client.SendAsync(Get(QUrl(u"file:///etc/hostname"_qs)));
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Outcome, HttpOutcome::NetworkError);
        QVERIFY(answer.result().Body.isEmpty());
    }

    void selfSignedCertificateIsRefused()
    {
        const QString key = Tamrix::Test::ScratchPath(u"key.pem"_qs);
        const QString certificate = Tamrix::Test::ScratchPath(u"cert.pem"_qs);
        QProcess openssl;
        openssl.start(u"openssl"_qs, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs,
                                      u"-keyout"_qs, key, u"-out"_qs, certificate, u"-days"_qs, u"1"_qs, u"-subj"_qs,
                                      u"/CN=127.0.0.1"_qs, u"-addext"_qs, u"subjectAltName=IP:127.0.0.1"_qs});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile keyFile(key), certificateFile(certificate);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));

        QSslConfiguration configuration;
        configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(configuration);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QSignalSpy handshakes(&server, &QSslServer::startedEncryptionHandshake);

        HttpClient client;
        const QFuture<HttpResponse> answer =
            client.SendAsync(Get(QUrl(u"https://127.0.0.1:%1/"_qs.arg(server.serverPort()))));
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Outcome, HttpOutcome::NetworkError);
        QVERIFY(handshakes.count() > 0);
    }

    void privateAuthorityIsTrustedOnlyWhereGiven()
    {
        const std::optional<LoopbackHttpServer::TlsFixture> tls = LoopbackHttpServer::MakeTlsFixture();
        QVERIFY(tls);
        LoopbackHttpServer server(tls->Server);
        QVERIFY(server.IsListening());
        server.Enqueue(Reply::Body(200, QByteArrayLiteral("over tls")));

        HttpClient stranger;
        const QFuture<HttpResponse> refused = stranger.SendAsync(Get(server.Url()));
        QVERIFY(Finishes(refused));
        QCOMPARE(refused.result().Outcome, HttpOutcome::NetworkError);
        QVERIFY(server.Requests().isEmpty());

        HttpClient trusting({tls->Authority});
        const QFuture<HttpResponse> accepted = trusting.SendAsync(Get(server.Url()));
        QVERIFY(Finishes(accepted));
        QCOMPARE(accepted.result().Outcome, HttpOutcome::Completed);
        QCOMPARE(accepted.result().Body, QByteArrayLiteral("over tls"));
    }

    void headersOnlyTimeoutLetsALongBodyFinish()
    {
        LoopbackHttpServer server;
        Reply reply;
        for (int i = 0; i < 6; ++i)
            reply.Chunks.append({QByteArrayLiteral("piece "), 150});
        server.Enqueue(reply);
        HttpRequest request = Get(server.Url(), std::chrono::milliseconds(300));
        request.TimeoutEndsAtHeaders = true;
        const QFuture<HttpResponse> answer = HttpClient::Shared().SendAsync(request);
        QVERIFY(Finishes(answer));
        QCOMPARE(answer.result().Outcome, HttpOutcome::Completed);
        QCOMPARE(answer.result().Body, QByteArray("piece piece piece piece piece piece "));
    }

    void idleTimeoutEndsAStalledBody()
    {
        LoopbackHttpServer server;
        Reply reply;
        reply.Chunks = {{QByteArrayLiteral("first"), 0}, {QByteArrayLiteral("rest"), 600000}};
        server.Enqueue(reply);
        HttpRequest request = Get(server.Url(), std::chrono::seconds(60));
        request.IdleTimeout = std::chrono::milliseconds(300);
        const QFuture<std::shared_ptr<HttpStream>> opening = HttpClient::Shared().OpenStreamAsync(request);
        QVERIFY(Finishes(opening));
        const std::shared_ptr<HttpStream> stream = opening.result();
        QByteArray body;
        for (;;) {
            const QFuture<std::optional<QByteArray>> read = stream->ReadAsync();
            QVERIFY(Finishes(read));
            if (!read.result())
                break;
            body += *read.result();
        }
        QCOMPARE(body, QByteArrayLiteral("first"));
        QCOMPARE(stream->Outcome(), HttpOutcome::TimedOut);
    }

    void aBoundedStreamHandsOverEveryByteInOrder()
    {
        LoopbackHttpServer server;
        QByteArray payload(4 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(i * 13 % 251);
        server.Enqueue(Reply::Body(200, payload, QByteArrayLiteral("application/octet-stream")));
        HttpRequest request = Get(server.Url());
        request.MaxBodyBytes = payload.size();
        request.StreamBufferBytes = 64 * 1024;
        const QFuture<std::shared_ptr<HttpStream>> opening = HttpClient::Shared().OpenStreamAsync(request);
        QVERIFY(Finishes(opening));
        const std::shared_ptr<HttpStream> stream = opening.result();
        QByteArray body;
        qsizetype largest = 0;
        for (;;) {
            const QFuture<std::optional<QByteArray>> read = stream->ReadAsync();
            QVERIFY(Finishes(read));
            if (!read.result())
                break;
            largest = std::max(largest, read.result()->size());
            body += *read.result();
        }
        QCOMPARE(stream->Outcome(), HttpOutcome::Completed);
        QVERIFY(body == payload);
        // No piece is larger than the buffer.
        QVERIFY2(largest <= 64 * 1024, qPrintable(QString::number(largest)));
    }
};

QTEST_GUILESS_MAIN(tst_HttpClient)
#include "tst_HttpClient.moc"
