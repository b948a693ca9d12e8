#include "core/net/HttpClient.h"
#include "core/net/HttpLineReader.h"
#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QTest>

using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpLineReader;
using Ostrane::Core::Net::HttpOutcome;
using Ostrane::Core::Net::HttpRequest;
using Ostrane::Core::Net::HttpStream;
using Ostrane::Core::Net::TextLineSplitter;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

QStringList SplitPieces(const QStringList& pieces)
{
    TextLineSplitter splitter;
    QStringList lines;
    for (const QString& piece : pieces) {
        splitter.Append(piece);
        while (std::optional<QString> line = splitter.TakeLine())
            lines << *line;
    }
    if (std::optional<QString> rest = splitter.TakeRest())
        lines << *rest;
    return lines;
}

QCoro::Task<QStringList> ReadAllLines(HttpLineReader& reader)
{
    QStringList lines;
    while (std::optional<QString> line = co_await reader.ReadLineAsync())
        lines << *line;
    co_return lines;
}

// Serves the pieces as separate writes, a little apart, and reads them back as lines.
QStringList LinesServed(const QList<QByteArray>& pieces, HttpOutcome* outcome = nullptr)
{
    LoopbackHttpServer server;
    Reply reply;
    reply.ReplyHeaders = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream")}};
    for (const QByteArray& piece : pieces)
        reply.Chunks.append({piece, 10});
    server.Enqueue(reply);

    HttpClient client;
    HttpRequest request;
    request.Url = server.Url(u"/stream"_qs);
    const QFuture<std::shared_ptr<HttpStream>> opening = client.OpenStreamAsync(request);
    if (!QTest::qWaitFor([&] { return opening.isFinished(); }, 20000))
        return {u"<no headers>"_qs};
    HttpLineReader reader(opening.result());
    const QStringList lines = QCoro::waitFor(ReadAllLines(reader));
    if (outcome)
        *outcome = reader.Stream().Outcome();
    return lines;
}

} // namespace

class tst_HttpLineReader : public QObject
{
    Q_OBJECT

private slots:
    void linesEndAtEveryKindOfBreak_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("lf") << QStringList{u"a\nb\n"_qs} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("cr") << QStringList{u"a\rb\r"_qs} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("crlf") << QStringList{u"a\r\nb\r\n"_qs} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("crlf split between pieces")
            << QStringList{u"a\r"_qs, u"\nb"_qs} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("cr then empty line across pieces")
            << QStringList{u"a\r"_qs, u"\rb"_qs} << QStringList{u"a"_qs, u""_qs, u"b"_qs};
        QTest::newRow("lf cr is two breaks") << QStringList{u"a\n\rb"_qs} << QStringList{u"a"_qs, u""_qs, u"b"_qs};
        QTest::newRow("empty lines kept")
            << QStringList{u"data: x\n\n"_qs, u"\n"_qs} << QStringList{u"data: x"_qs, u""_qs, u""_qs};
        QTest::newRow("line grows over pieces")
            << QStringList{u"da"_qs, u"ta: "_qs, u"x\n"_qs} << QStringList{u"data: x"_qs};
        QTest::newRow("last line without a break") << QStringList{u"a\nb"_qs} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("empty piece after a cr")
            << QStringList{u"a\r"_qs, u""_qs, u"\nb"_qs} << QStringList{u"a"_qs, u"b"_qs};
    }

    void linesEndAtEveryKindOfBreak()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitPieces(pieces), lines);
    }

    void aLongStreamKeepsEveryLine()
    {
        TextLineSplitter splitter;
        int seen = 0;
        for (int i = 0; i < 5000; ++i) {
            splitter.Append(QStringLiteral("line %1\r").arg(i));
            splitter.Append(u"\n"_qs);
            while (std::optional<QString> line = splitter.TakeLine()) {
                QCOMPARE(*line, QStringLiteral("line %1").arg(seen));
                ++seen;
            }
        }
        QCOMPARE(seen, 5000);
    }

    void bodyIsDecodedAcrossPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("lines");
        // 你 is E4 BD A0 in UTF-8.
        QTest::newRow("utf-8 character split")
            << QList<QByteArray>{"data: \xe4", "\xbd\xa0\r", "\nend"} << QStringList{u"data: 你"_qs, u"end"_qs};
        QTest::newRow("utf-8 mark dropped") << QList<QByteArray>{"\xef\xbb", "\xbf"
                                                                             "a\n"}
                                            << QStringList{u"a"_qs};
        QTest::newRow("utf-16 mark decides") << QList<QByteArray>{QByteArray("\xff\xfe"
                                                                             "a\0\n\0b\0",
                                                                             8)}
                                             << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("body shorter than a mark") << QList<QByteArray>{"ok"} << QStringList{u"ok"_qs};
    }

    void bodyIsDecodedAcrossPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, lines);
        HttpOutcome outcome = HttpOutcome::NetworkError;
        QCOMPARE(LinesServed(pieces, &outcome), lines);
        QCOMPARE(outcome, HttpOutcome::Completed);
    }
};

QTEST_GUILESS_MAIN(tst_HttpLineReader)
#include "tst_HttpLineReader.moc"
