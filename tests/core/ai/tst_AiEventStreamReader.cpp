#include "base/util/OperationCanceledError.h"
#include "core/ai/AiEventStreamReader.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"
#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QStringEncoder>
#include <QTest>

using Ostrane::Core::AiEventStreamReader;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpRequest;
using Ostrane::Core::Net::HttpRequestError;
using Ostrane::Core::Net::HttpStream;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

Q_DECLARE_METATYPE(Reply)

namespace {

struct ReadResult
{
    QStringList Payloads;
    // "canceled", "transfer" or empty when the body ended whole.
    QString Failure;
    bool Done = false;
};

QCoro::Task<void> ReadAll(AiEventStreamReader& reader, std::stop_token cancel, ReadResult& result)
{
    try {
        while (std::optional<QString> payload = co_await reader.NextDataAsync(cancel))
            result.Payloads << *payload;
    } catch (const OperationCanceledError&) {
        result.Failure = u"canceled"_qs;
    } catch (const HttpRequestError&) {
        result.Failure = u"transfer"_qs;
    }
    result.Done = true;
}

// The exchange runs on the reader's token, as the chat client's do.
std::shared_ptr<HttpStream> Open(HttpClient& client, const LoopbackHttpServer& server, std::stop_token cancel = {})
{
    HttpRequest request;
    request.Url = server.Url(u"/events"_qs);
    const QFuture<std::shared_ptr<HttpStream>> opening = client.OpenStreamAsync(request, cancel);
    if (!QTest::qWaitFor([&] { return opening.isFinished(); }, 20000))
        return nullptr;
    return opening.result();
}

// Each byte string as a chunk of its own, a little apart.
Reply Paced(const QList<QByteArray>& chunks)
{
    Reply reply = Reply::EventStream({});
    for (const QByteArray& chunk : chunks)
        reply.Chunks.append({chunk, 5});
    return reply;
}

QByteArray Utf16LeWithMark(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

class tst_AiEventStreamReader : public QObject
{
    Q_OBJECT

private slots:
    void dataLinesComeOutTrimmed_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("payloads");

        QTest::newRow("LF and blank separators")
            << Paced({"data: {\"a\":1}\n\n", "data: two  \n\n"}) << QStringList{u"{\"a\":1}"_qs, u"two"_qs};
        QTest::newRow("CR only, split across pieces")
            << Paced({"data: one\r", "\rdata: tw", "o\r\r"}) << QStringList{u"one"_qs, u"two"_qs};
        QTest::newRow("CR LF split between pieces")
            << Paced({"data: one\r", "\n\r\ndata: two\r\n"}) << QStringList{u"one"_qs, u"two"_qs};
        QTest::newRow("comments, event names and data without its space pass")
            << Paced({": keep-alive\n", "event: ping\n", "data:tight\n", "data:    \n", "  data: spaced  \n"})
            << QStringList{u"spaced"_qs};
        QTest::newRow("last line without an end") << Paced({"data: a\n", "data: b"}) << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("UTF-16 with its mark")
            << Paced({Utf16LeWithMark(u"data: \u4f60\u597d\r\n\r\ndata: [DONE]\r\n"_qs)})
            << QStringList{u"\u4f60\u597d"_qs, u"[DONE]"_qs};
        QTest::newRow("UTF-8 mark skipped") << Paced({"\xef\xbb\xbf"
                                                      "data: x\n"})
                                            << QStringList{u"x"_qs};
        Reply gzip = Paced({"data: packed\n\n", "data: again\n\n"});
        gzip.Gzip = true;
        QTest::newRow("gzip") << gzip << QStringList{u"packed"_qs, u"again"_qs};
    }

    void dataLinesComeOutTrimmed()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, payloads);
        LoopbackHttpServer server;
        server.Enqueue(reply);
        HttpClient client;
        const std::shared_ptr<HttpStream> stream = Open(client, server);
        QVERIFY(stream);
        AiEventStreamReader reader(stream);
        ReadResult result;
        ReadAll(reader, {}, result);
        QVERIFY(QTest::qWaitFor([&] { return result.Done; }, 20000));
        QCOMPARE(result.Failure, QString());
        QCOMPARE(result.Payloads, payloads);
    }

    void brokenBodyFailsAfterWhatArrived()
    {
        LoopbackHttpServer server;
        Reply cut = Reply::EventStream({"data: kept\n\n"});
        cut.CloseMidBody = true;
        server.Enqueue(cut);
        HttpClient client;
        AiEventStreamReader reader(Open(client, server));
        ReadResult result;
        ReadAll(reader, {}, result);
        QVERIFY(QTest::qWaitFor([&] { return result.Done; }, 20000));
        QCOMPARE(result.Payloads, QStringList{u"kept"_qs});
        QCOMPARE(result.Failure, u"transfer"_qs);
    }

    void cancellationEndsAWaitingRead()
    {
        LoopbackHttpServer server;
        Reply reply = Reply::EventStream({"data: first\n\n", "data: never\n\n"});
        reply.Chunks[1].WaitForGate = true;
        server.Enqueue(reply);
        HttpClient client;
        std::stop_source cancel;
        AiEventStreamReader reader(Open(client, server, cancel.get_token()));
        ReadResult result;
        ReadAll(reader, cancel.get_token(), result);
        QVERIFY(QTest::qWaitFor([&] { return result.Payloads.size() == 1; }, 20000));
        QVERIFY(!result.Done);
        cancel.request_stop();
        QVERIFY(QTest::qWaitFor([&] { return result.Done; }, 20000));
        QCOMPARE(result.Failure, u"canceled"_qs);
        QCOMPARE(result.Payloads, QStringList{u"first"_qs});
    }
};

QTEST_GUILESS_MAIN(tst_AiEventStreamReader)
#include "tst_AiEventStreamReader.moc"
