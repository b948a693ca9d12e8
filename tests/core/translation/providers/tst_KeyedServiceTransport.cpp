#include "core/translation/providers/KeyedServiceTransport.h"
#include "support/LoopbackHttpServer.h"

#include <QStringEncoder>
#include <QTest>

using Ostrane::Core::KeyedServiceReply;
using Ostrane::Core::KeyedServiceRequest;
using Ostrane::Core::KeyedServiceTransport;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::Net::HttpClient;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(TextTranslationResult)

namespace {

template<typename T> T Result(const QFuture<T>& future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000))
        qFatal("the operation did not finish");
    return future.result();
}

} // namespace

class tst_KeyedServiceTransport : public QObject
{
    Q_OBJECT

private slots:
    void timeoutMessageCountsWholeSeconds_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("message");
        QTest::newRow("default") << 30000 << u"翻译请求超时（30 秒），请检查网络后重试"_qs;
        QTest::newRow("remainder dropped") << 1500 << u"翻译请求超时（1 秒），请检查网络后重试"_qs;
        QTest::newRow("under a second") << 999 << u"翻译请求超时（0 秒），请检查网络后重试"_qs;
    }

    void timeoutMessageCountsWholeSeconds()
    {
        QFETCH(int, timeoutMs);
        QFETCH(QString, message);
        HttpClient client;
        QCOMPARE(KeyedServiceTransport(&client, timeoutMs).TimeoutMessage(), message);
    }

    void quotedBodiesStopAfter200Characters_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("quoted");
        const QString limit(200, u'x');
        QTest::newRow("short") << u"{}"_qs << u"{}"_qs;
        QTest::newRow("exactly 200") << limit << limit;
        QTest::newRow("201") << limit + u"y"_qs << limit + u"…"_qs;
        const QString pairAtTheEdge = QString(199, u'x') + u"😀tail"_qs;
        QTest::newRow("no half surrogate pair") << pairAtTheEdge << QString(199, u'x') + u"…"_qs;
    }

    void quotedBodiesStopAfter200Characters()
    {
        QFETCH(QString, body);
        QFETCH(QString, quoted);
        QCOMPARE(KeyedServiceTransport::QuoteBody(body), quoted);
    }

    void bodiesAreReadInTheirCharsetWhateverTheStatus_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("body");
        QStringEncoder gb18030("GB18030");
        const QByteArray encoded = gb18030.encode(u"你好"_qs);
        QTest::newRow("charset named") << Reply::Body(200, encoded, "application/json; charset=GB18030") << u"你好"_qs;
        QTest::newRow("UTF-8 by default") << Reply::Body(200, u"你好"_qs.toUtf8(), "application/json") << u"你好"_qs;
        QTest::newRow("unknown charset read as UTF-8")
            << Reply::Body(200, u"你好"_qs.toUtf8(), "text/plain; charset=\"x-nothing\"") << u"你好"_qs;
        QTest::newRow("server error with a body")
            << Reply::Body(500, "{\"error_code\":\"52002\"}") << u"{\"error_code\":\"52002\"}"_qs;
    }

    void bodiesAreReadInTheirCharsetWhateverTheStatus()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, body);
        LoopbackHttpServer server;
        server.Enqueue(reply);
        HttpClient client;
        const KeyedServiceTransport transport(&client, 20000);
        KeyedServiceRequest request;
        request.Url = server.Url(u"/x"_qs);
        request.Body = "{}";

        const KeyedServiceReply answer = Result(transport.PostAsync(request, {}));
        QCOMPARE(answer.Result, KeyedServiceReply::Outcome::Body);
        QCOMPARE(answer.Body, body);
        QCOMPARE(server.Requests().constFirst().Method, QByteArrayLiteral("POST"));
    }

    void validationOutcome_data()
    {
        QTest::addColumn<TextTranslationResult>("result");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << TextTranslationResult::Ok(u"你好"_qs) << true << QString();
        QTest::newRow("failure") << TextTranslationResult::Fail(u"54001"_qs, u"鉴权失败"_qs) << false << u"鉴权失败"_qs;
        QTest::newRow("failure without message")
            << TextTranslationResult::Fail(u"X"_qs, QString()) << false << u"未知错误"_qs;
    }

    void validationOutcome()
    {
        QFETCH(TextTranslationResult, result);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        const auto [ok, why] = KeyedServiceTransport::ValidationOf(result);
        QCOMPARE(ok, valid);
        QCOMPARE(why, message);
        QCOMPARE(why.isNull(), message.isNull());
    }
};

QTEST_GUILESS_MAIN(tst_KeyedServiceTransport)
#include "tst_KeyedServiceTransport.moc"
