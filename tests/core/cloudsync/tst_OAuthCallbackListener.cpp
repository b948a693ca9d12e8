#include "core/cloudsync/OAuthCallbackListener.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <chrono>

using Ostrane::Core::CloudSync::OAuthCallbackListener;
using namespace std::chrono_literals;

namespace {

const QString State = QStringLiteral("s3cr3t-state_0123456789abcdefgh");

// A client of the listener that records what comes back until it is closed.
struct Browser
{
    explicit Browser(quint16 port)
    {
        QObject::connect(&Socket, &QTcpSocket::readyRead, [this] { Answer += Socket.readAll(); });
        QObject::connect(&Socket, &QTcpSocket::disconnected, [this] { Closed = true; });
        Socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    QTcpSocket Socket;
    QByteArray Answer;
    bool Closed = false;
};

QByteArray Callback(const QByteArray& query)
{
    return "GET /oauth/callback?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

// A callback head of exactly size bytes.
QByteArray PaddedCallback(qsizetype size)
{
    const QByteArray start = "GET /oauth/callback?code=c&state=" + State.toLatin1() + " HTTP/1.1\r\nX-Pad: ";
    const QByteArray end = "\r\n\r\n";
    return start + QByteArray(size - start.size() - end.size(), 'a') + end;
}

} // namespace

class tst_OAuthCallbackListener : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheCallbackWithItsStateIsAnswered_data();
    void onlyTheCallbackWithItsStateIsAnswered();
    void answerBytesAreExact();
    void queryIsParsedAsUriData();
};

void tst_OAuthCallbackListener::onlyTheCallbackWithItsStateIsAnswered_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("answered");
    QTest::newRow("the callback with its state") << Callback("code=4%2Fabc&state=" + State.toLatin1()) << true;
    QTest::newRow("head of exactly 8,192 bytes") << PaddedCallback(8192) << true;
    QTest::newRow("icon request") << QByteArray("GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << false;
    QTest::newRow("state missing") << Callback("code=abc") << false;
    QTest::newRow("wrong state") << Callback("code=abc&state=other") << false;
    QTest::newRow("state of another case") << Callback("code=abc&state=" + State.toUpper().toLatin1()) << false;
    QTest::newRow("empty query") << Callback("") << false;
    QTest::newRow("POST to the callback")
        << QByteArray("POST /oauth/callback?state=" + State.toLatin1() + " HTTP/1.1\r\n\r\n") << false;
    QTest::newRow("head over 8,192 bytes") << PaddedCallback(8193) << false;
    QTest::newRow("head not complete in time")
        << QByteArray("GET /oauth/callback?code=c&state=" + State.toLatin1() + " HTTP/1.1\r\nHost: 127") << false;
}

void tst_OAuthCallbackListener::onlyTheCallbackWithItsStateIsAnswered()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, answered);
    // The 5 s limit, shortened: the test waits for the listener to close.
    OAuthCallbackListener listener(State, 300ms);
    QVERIFY(listener.Listen());
    QVERIFY(listener.Port() != 0);
    QCOMPARE(listener.RedirectUri(), u"http://127.0.0.1:%1/oauth/callback"_qs.arg(listener.Port()));
    QSignalSpy received(&listener, &OAuthCallbackListener::Received);
    QObject::connect(&listener, &OAuthCallbackListener::Received, &listener,
                     [&listener] { listener.Respond(u"Google Drive 登录成功，可以关闭此页面。"_qs); });

    Browser first(listener.Port());
    QVERIFY(first.Socket.waitForConnected(5000));
    first.Socket.write(request);
    QTRY_VERIFY_WITH_TIMEOUT(first.Closed, 10000);
    if (answered) {
        QCOMPARE(received.count(), 1);
        const auto query = received.first().first().value<QHash<QString, QString>>();
        QCOMPARE(query.value(u"state"_qs), State);
        QCOMPARE(first.Answer, OAuthCallbackListener::AnswerBytes(u"Google Drive 登录成功，可以关闭此页面。"_qs));
        return;
    }
    QCOMPARE(first.Answer, QByteArray());
    QCOMPARE(received.count(), 0);

    // The wait goes on.
    Browser next(listener.Port());
    QVERIFY(next.Socket.waitForConnected(5000));
    next.Socket.write(Callback("code=abc&state=" + State.toLatin1()));
    QTRY_VERIFY_WITH_TIMEOUT(next.Closed, 10000);
    QCOMPARE(received.count(), 1);
    const auto query = received.first().first().value<QHash<QString, QString>>();
    QCOMPARE(query.value(u"code"_qs), u"abc"_qs);
    QVERIFY(next.Answer.startsWith("HTTP/1.1 200 OK\r\n"));
}

void tst_OAuthCallbackListener::answerBytesAreExact()
{
    const QByteArray body = "<!doctype html><meta charset=\"utf-8\"><title>Google 登录</title><body "
                            "style=\"font-family:system-ui;padding:32px;line-height:1.6\"><h2>Google 登录失败："
                            "&lt;b&gt; &amp; &quot;x&quot; &#39;y&#39;</h2><p>请返回应用。</p></body>";
    const QByteArray expected = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: "
                                "no-store\r\nContent-Length: " +
                                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    QCOMPARE(OAuthCallbackListener::AnswerBytes(u"Google 登录失败：<b> & \"x\" 'y'"_qs), expected);
}

void tst_OAuthCallbackListener::queryIsParsedAsUriData()
{
    const QHash<QString, QString> query =
        OAuthCallbackListener::ParseQuery(u"a=1&flag&a=2&c=%E4%BD%A0+x%3D&A=3&empty="_qs);
    QCOMPARE(query.value(u"a"_qs), u"2"_qs);
    QCOMPARE(query.value(u"A"_qs), u"3"_qs);
    QCOMPARE(query.value(u"c"_qs), u"你+x="_qs);
    QVERIFY(query.contains(u"empty"_qs));
    QVERIFY(!query.contains(u"flag"_qs));
    QCOMPARE(OAuthCallbackListener::QueryOfHead("GET /oauth/callback?x=1 HTTP/1.1\r\n\r\n"), u"x=1"_qs);
    QCOMPARE(OAuthCallbackListener::QueryOfHead("GET /oauth/callbackx?x=1 HTTP/1.1\r\n\r\n"), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_OAuthCallbackListener)
#include "tst_OAuthCallbackListener.moc"
