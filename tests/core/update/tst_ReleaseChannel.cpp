#include "core/update/ReleaseChannel.h"

#include "support/LoopbackHttpServer.h"

#include <QTest>

#include <stdexcept>

using Ostrane::Core::ReleaseChannel;
using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpOutcome;
using Ostrane::Core::Net::HttpRedirects;
using Ostrane::Core::Net::HttpResponse;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

HttpResponse Fetch(const QUrl& url)
{
    QFuture<HttpResponse> future =
        HttpClient::Shared().SendAsync(ReleaseChannel::CreateRequest(url, std::chrono::seconds(20)));
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000))
        return {};
    return future.result();
}

Reply RedirectTo(const QByteArray& location)
{
    Reply reply = Reply::Body(302, {}, "text/plain");
    reply.ReplyHeaders.append({QByteArrayLiteral("Location"), location});
    return reply;
}

} // namespace

class tst_ReleaseChannel : public QObject
{
    Q_OBJECT

private slots:
    void builtInBasesAreHttps();
    void allowedAddresses_data();
    void allowedAddresses();
    void fileNamesAreEscapedAsOneSegment_data();
    void fileNamesAreEscapedAsOneSegment();
    void requestsCarryNothingOfTheirOwn();
    void testBasesMustBeAllowed();
    void redirects_data();
    void redirects();
};

void tst_ReleaseChannel::builtInBasesAreHttps()
{
    ReleaseChannel::SetBasesForTesting({}, {});
    for (const QUrl& base : {ReleaseChannel::UpdateBase(), ReleaseChannel::ComponentBase()}) {
        QCOMPARE(base.scheme(), u"https"_qs);
        QVERIFY(base.path().endsWith(u'/'));
    }
}

void tst_ReleaseChannel::allowedAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << u"https://dl.example.org/deps/"_qs << true;
    QTest::newRow("http to 127.0.0.1") << u"http://127.0.0.1:8080/"_qs << true;
    QTest::newRow("http to 127.0.0.9") << u"http://127.0.0.9/"_qs << true;
    QTest::newRow("http to ::1") << u"http://[::1]:9/"_qs << true;
    QTest::newRow("http to localhost") << u"http://localhost/"_qs << true;
    QTest::newRow("http elsewhere") << u"http://dl.example.org/deps/"_qs << false;
    QTest::newRow("http to a private address") << u"http://192.168.1.1/"_qs << false;
    QTest::newRow("a file") << u"file:///etc/passwd"_qs << false;
    QTest::newRow("ftp to loopback") << u"ftp://127.0.0.1/"_qs << false;
    QTest::newRow("no host") << u"https:///deps/"_qs << false;
}

void tst_ReleaseChannel::allowedAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(ReleaseChannel::IsAllowedAddress(QUrl(url)), allowed);
    if (!allowed)
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ReleaseChannel::CreateRequest(QUrl(url), std::chrono::seconds(10)));
}

void tst_ReleaseChannel::fileNamesAreEscapedAsOneSegment_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("url");
    QTest::newRow("unreserved") << u"PP-OCR_v6.1~x.zip"_qs << u"https://h/d/PP-OCR_v6.1~x.zip"_qs;
    QTest::newRow("space") << u"ocr 1.0.zip"_qs << u"https://h/d/ocr%201.0.zip"_qs;
    QTest::newRow("UTF-8") << u"模型.zip"_qs << u"https://h/d/%E6%A8%A1%E5%9E%8B.zip"_qs;
    QTest::newRow("reserved") << u"a+b&c=d#e%f.zip"_qs << u"https://h/d/a%2Bb%26c%3Dd%23e%25f.zip"_qs;
}

void tst_ReleaseChannel::fileNamesAreEscapedAsOneSegment()
{
    QFETCH(QString, name);
    QFETCH(QString, url);
    QCOMPARE(ReleaseChannel::FileUrl(QUrl(u"https://h/d/"_qs), name).toString(QUrl::FullyEncoded), url);
}

void tst_ReleaseChannel::requestsCarryNothingOfTheirOwn()
{
    const auto request = ReleaseChannel::CreateRequest(QUrl(u"https://h/d/deps.json"_qs), std::chrono::seconds(10));
    QCOMPARE(request.Method, QByteArray("GET"));
    QVERIFY(request.Headers.isEmpty());
    QVERIFY(request.Body.isEmpty());
    QCOMPARE(request.Timeout, std::chrono::milliseconds(10000));
    QCOMPARE(request.Redirects, HttpRedirects::SecureOnly);
}

void tst_ReleaseChannel::testBasesMustBeAllowed()
{
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             ReleaseChannel::SetBasesForTesting({}, QUrl(u"http://dl.example.org/"_qs)));
    ReleaseChannel::SetBasesForTesting(QUrl(u"http://127.0.0.1:1/u"_qs), QUrl(u"http://127.0.0.1:1/d/"_qs));
    QCOMPARE(ReleaseChannel::UpdateBase(), QUrl(u"http://127.0.0.1:1/u/"_qs));
    QCOMPARE(ReleaseChannel::ComponentBase(), QUrl(u"http://127.0.0.1:1/d/"_qs));
    ReleaseChannel::SetBasesForTesting({}, {});
    QCOMPARE(ReleaseChannel::ComponentBase().scheme(), u"https"_qs);
}

void tst_ReleaseChannel::redirects_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("followed");
    QTest::newRow("to another loopback server") << u"loopback"_qs << true;
    QTest::newRow("to plain http elsewhere") << u"http://dl.example.invalid/deps.json"_qs << false;
}

void tst_ReleaseChannel::redirects()
{
    QFETCH(QString, target);
    QFETCH(bool, followed);
    LoopbackHttpServer origin;
    LoopbackHttpServer other;
    other.Enqueue(Reply::Body(200, "manifest"));
    const QByteArray location = target == u"loopback" ? other.Url(u"/deps.json"_qs).toEncoded() : target.toUtf8();
    origin.Enqueue(RedirectTo(location));
    const HttpResponse response = Fetch(origin.Url(u"/deps.json"_qs));
    if (followed) {
        QCOMPARE(response.Outcome, HttpOutcome::Completed);
        QCOMPARE(response.Status, 200);
        QCOMPARE(response.Body, QByteArray("manifest"));
    } else {
        QCOMPARE(response.Outcome, HttpOutcome::NetworkError);
        QVERIFY2(response.ErrorText.startsWith(u"拒绝不安全的重定向"_qs), qPrintable(response.ErrorText));
        QCOMPARE(other.Requests().size(), 0);
    }
}

QTEST_GUILESS_MAIN(tst_ReleaseChannel)
#include "tst_ReleaseChannel.moc"
