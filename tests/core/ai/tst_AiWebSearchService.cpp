// The web search of grounded answers against loopback https sites signed by
// a fixture authority: the three backends in turn with their requests and
// log lines, their parsers over hand-written pages, the prompt block, and
// the page pictures with their time-out on a manual clock.

#include "core/ai/AiWebSearchService.h"

#include "base/logging/LogPrivacy.h"
#include "base/util/OperationCanceledError.h"
#include "core/ai/AiThumbnailFetch.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <optional>

using Ostrane::Core::AiSearchResult;
using Ostrane::Core::AiThumbnailFetch;
using Ostrane::Core::AiWebSearchService;
using Ostrane::Core::LogPrivacy;
using Ostrane::Core::OperationCanceledError;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::ManualClock;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

namespace {

const int Long = 30000;

template<typename T> struct Outcome
{
    std::optional<T> Value;
    bool Cancelled = false;
    bool Done = false;
};

QCoro::Task<void> Collect(std::shared_ptr<Outcome<QList<AiSearchResult>>> outcome,
                          QCoro::Task<QList<AiSearchResult>> task)
{
    try {
        outcome->Value = co_await task;
    } catch (const OperationCanceledError&) {
        outcome->Cancelled = true;
    }
    outcome->Done = true;
}

QByteArray Html(const QByteArray& body)
{
    return "<html><body>" + body + "</body></html>";
}

QByteArray DdgLink(const QByteArray& target, const QByteArray& title)
{
    return "<a rel=\"nofollow\" class=\"result__a\" href=\"" + target + "\">" + title + "</a>";
}

QByteArray DdgSnippet(const QByteArray& text)
{
    return "<a class=\"result__snippet\" href=\"x\">" + text + "</a>";
}

QByteArray BingBlock(const QByteArray& target, const QByteArray& title, const QByteArray& paragraph)
{
    return "<li class=\"b_algo\" data-x=\"1\"><h2 class=\"t\"><a target=\"_blank\" href=\"" + target + "\">" + title +
           "</a></h2>" + paragraph + "</li>";
}

// A Bing link carrying target as its u=a1 value, unpadded Base64url.
QByteArray BingTarget(const QByteArray& target)
{
    return "https://www.bing.com/ck/a?!&amp;p=abc&amp;u=a1" +
           target.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + "&amp;ntb=1";
}

const QByteArray DdgPage =
    Html(DdgLink("//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.example%2F%E5%9B%BE&amp;rut=1", "<b>A</b> &amp; B") +
         DdgSnippet("first &lt;i&gt;snippet&lt;/i&gt;\n  here") + DdgLink("https://no-parameter.example/", "Dropped") +
         DdgSnippet("second") + DdgLink("/l/?uddg=ftp%3A%2F%2Ffiles.example%2F", "Not web") + DdgSnippet("third") +
         DdgLink("/l/?UDDG=http%3A%2F%2Fd.example%2F", "D") + DdgSnippet("fourth"));

QString Path(const LoopbackHttpServer::Request& request)
{
    return QString::fromUtf8(request.Path);
}

} // namespace

class tst_AiWebSearchService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_tls = LoopbackHttpServer::MakeTlsFixture();
        QVERIFY(m_tls);
    }
    void init() { AiThumbnailFetch::SetLoopbackAllowed(true); }
    void cleanup() { AiThumbnailFetch::SetLoopbackAllowed(false); }

    void searxAskedFirst();
    void fallbackOrder_data();
    void fallbackOrder();
    void blankQueryAsksNothing();
    void cancellationEndsTheSearch();
    void requestTimeoutEndsTheSearch();
    void oversizedReplyGoesOn();
    void parseSearx();
    void parseDuckDuckGo();
    void parseBing();
    void decodeBingUrl_data();
    void decodeBingUrl();
    void cleanText_data();
    void cleanText();
    void contextPrompt();
    void thumbnails();
    void thumbnailsFourAtATime();
    void slowPageGetsTheIcon();

private:
    // Kept for the whole run: a wait given up resumes after its test ended.
    ManualClock m_stillClock;

    std::unique_ptr<AiWebSearchService> Service(const LoopbackHttpServer& server, ManualClock* clock = nullptr)
    {
        AiWebSearchService::Options options;
        const QString base = server.Url(QString()).toString();
        options.Endpoints = {base + u"/ddg"_qs, base + u"/bing"_qs, base + u"/icons"_qs};
        options.ExtraAuthorities = {m_tls->Authority};
        if (clock != nullptr)
            options.Wait = clock->AsDelay();
        return std::make_unique<AiWebSearchService>(options);
    }
    std::shared_ptr<Outcome<QList<AiSearchResult>>> Search(AiWebSearchService& service, const QString& searx,
                                                           const QString& query, std::stop_token token = {})
    {
        auto outcome = std::make_shared<Outcome<QList<AiSearchResult>>>();
        Collect(outcome, service.SearchAsync(searx, query, 5, token));
        return outcome;
    }
    QList<AiSearchResult> Enrich(AiWebSearchService& service, QList<AiSearchResult> results, std::stop_token token = {})
    {
        auto outcome = std::make_shared<Outcome<QList<AiSearchResult>>>();
        Collect(outcome, service.EnrichWithThumbnailsAsync(results, token));
        if (!QTest::qWaitFor([&] { return outcome->Done; }, Long))
            return {};
        return outcome->Value.value_or(QList<AiSearchResult>());
    }

    std::optional<LoopbackHttpServer::TlsFixture> m_tls;
};

void tst_AiWebSearchService::searxAskedFirst()
{
    LoopbackHttpServer server(m_tls->Server);
    server.Enqueue(Reply::Body(200, R"({"results":[{"url":"https://a.example/","title":"<b>A</b>","content":"c",)"
                                    R"("engine":"bing"}]})"));
    const auto service = Service(server);
    const QString searx = u" "_qs + server.Url(u"/searx//"_qs).toString() + u" "_qs;
    LogWatch log;
    const auto outcome = Search(*service, searx, u"图片"_qs);
    QVERIFY(QTest::qWaitFor([&] { return outcome->Done; }, Long));
    QCOMPARE(outcome->Value->size(), 1);
    const AiSearchResult& result = outcome->Value->constFirst();
    QCOMPARE(result.Title, u"<b>A</b>"_qs);
    QCOMPARE(result.Url, u"https://a.example/"_qs);
    QCOMPARE(result.Snippet, u"c"_qs);
    QCOMPARE(result.Source, u"bing"_qs);
    QCOMPARE(server.Requests().size(), 1);
    const LoopbackHttpServer::Request sent = server.Requests().constFirst();
    QCOMPARE(
        sent.Path,
        QByteArray("/searx/search?q=%E5%9B%BE%E7%89%87&format=json&language=zh-CN&safesearch=1&categories=general"));
    QCOMPARE(sent.Header("User-Agent"), QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                                   "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36"));
    QCOMPARE(sent.Header("Accept-Language"), QByteArray("zh-CN,zh;q=0.9,en;q=0.8"));
    // The log masks addresses on its own.
    QCOMPARE(log.Lines(),
             QStringList{LogPrivacy::Redact(u"INFO [AiSearch] SearXNG success via '"_qs + searx + u"', results=1"_qs)});
}

void tst_AiWebSearchService::fallbackOrder_data()
{
    QTest::addColumn<int>("searxStatus");
    QTest::addColumn<QByteArray>("searxBody");
    QTest::addColumn<int>("ddgStatus");
    QTest::addColumn<QByteArray>("bingBody");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("found");

    const QByteArray noResults = R"({"results":[{"url":" ","title":"blank"},{"title":"missing"}]})";
    const QByteArray bingPage = Html(BingBlock(BingTarget("https://b.example/"), "B", "<p>b</p>"));
    const QString ddgPath = u"/ddg/html/?q=a%20b"_qs;
    const QString bingPath = u"/bing/search?q=a%20b"_qs;
    QTest::newRow("failing searx") << 500 << QByteArray("{}") << 200 << QByteArray()
                                   << QStringList{u"/searx"_qs, ddgPath}
                                   << QStringList{u"WARN [AiSearch] SearXNG '%1' failed: HttpRequestError"_qs,
                                                  u"INFO [AiSearch] DuckDuckGo success, results=2"_qs}
                                   << 2;
    QTest::newRow("empty searx") << 200 << noResults << 200 << QByteArray() << QStringList{u"/searx"_qs, ddgPath}
                                 << QStringList{u"INFO [AiSearch] DuckDuckGo success, results=2"_qs} << 2;
    QTest::newRow("unreadable searx") << 200 << QByteArray("<html>") << 200 << QByteArray()
                                      << QStringList{u"/searx"_qs, ddgPath}
                                      << QStringList{u"WARN [AiSearch] ParseSearxJson failed: SearxFormatError"_qs,
                                                     u"INFO [AiSearch] DuckDuckGo success, results=2"_qs}
                                      << 2;
    QTest::newRow("on to bing") << 200 << noResults << 503 << bingPage << QStringList{u"/searx"_qs, ddgPath, bingPath}
                                << QStringList{u"WARN [AiSearch] DuckDuckGo failed: HttpRequestError"_qs,
                                               u"INFO [AiSearch] Bing success, results=1"_qs}
                                << 1;
    QTest::newRow("nothing")
        << 200 << noResults << 200 << Html("<li>none</li>") << QStringList{u"/searx"_qs, ddgPath, bingPath}
        << QStringList{u"WARN [AiSearch] All search backends returned no results for query chars=3"_qs} << 0;
}

void tst_AiWebSearchService::fallbackOrder()
{
    QFETCH(int, searxStatus);
    QFETCH(QByteArray, searxBody);
    QFETCH(int, ddgStatus);
    QFETCH(QByteArray, bingBody);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, lines);
    QFETCH(int, found);
    LoopbackHttpServer server(m_tls->Server);
    server.SetResponder([&](const LoopbackHttpServer::Request& request) {
        if (request.Path.startsWith("/searx"))
            return Reply::Body(searxStatus, searxBody);
        if (request.Path.startsWith("/ddg")) {
            // Nothing in the empty-bing rows is found on DuckDuckGo.
            Reply page = Reply::Body(ddgStatus, bingBody.isEmpty() ? DdgPage : Html("<p>none</p>"), "text/html");
            page.Gzip = true;
            return page;
        }
        return Reply::Body(200, bingBody, "text/html");
    });
    const auto service = Service(server);
    const QString searx = server.Url(u"/searx"_qs).toString();
    LogWatch log;
    const auto outcome = Search(*service, searx, u"a b"_qs);
    QVERIFY(QTest::qWaitFor([&] { return outcome->Done; }, Long));
    QVERIFY(!outcome->Cancelled);
    QCOMPARE(outcome->Value->size(), found);
    QStringList asked;
    for (const auto& request : server.Requests())
        asked << (Path(request).startsWith(u"/searx"_qs) ? u"/searx"_qs : Path(request));
    QCOMPARE(asked, paths);
    for (QString& line : lines) {
        if (line.contains(u"%1"_qs))
            line = LogPrivacy::Redact(line.arg(searx));
    }
    QCOMPARE(log.Lines(), lines);
}

void tst_AiWebSearchService::blankQueryAsksNothing()
{
    LoopbackHttpServer server(m_tls->Server);
    const auto service = Service(server);
    LogWatch log;
    const auto outcome = Search(*service, server.Url(u"/searx"_qs).toString(), u" \t"_qs);
    QVERIFY(outcome->Done);
    QVERIFY(outcome->Value->isEmpty());
    QVERIFY(log.Lines().isEmpty());
    QVERIFY(server.Requests().isEmpty());
}

void tst_AiWebSearchService::cancellationEndsTheSearch()
{
    LoopbackHttpServer server(m_tls->Server);
    Reply silent;
    silent.NoAnswer = true;
    server.Enqueue(silent);
    const auto service = Service(server);
    std::stop_source stop;
    LogWatch log;
    const auto outcome = Search(*service, server.Url(u"/searx"_qs).toString(), u"q"_qs, stop.get_token());
    QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, Long));
    stop.request_stop();
    QVERIFY(QTest::qWaitFor([&] { return outcome->Done; }, Long));
    QVERIFY(outcome->Cancelled);
    QCOMPARE(server.Requests().size(), 1);
    QVERIFY(log.Lines().isEmpty());
}

void tst_AiWebSearchService::requestTimeoutEndsTheSearch()
{
    LoopbackHttpServer server(m_tls->Server);
    Reply silent;
    silent.NoAnswer = true;
    server.Enqueue(silent);
    ManualClock clock;
    const auto service = Service(server, &clock);
    const auto outcome = Search(*service, QString(), u"q"_qs);
    QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, Long));
    QVERIFY(clock.Fire(20000ms));
    QVERIFY(QTest::qWaitFor([&] { return outcome->Done; }, Long));
    QVERIFY(outcome->Cancelled);
    QCOMPARE(server.Requests().size(), 1);
    QVERIFY(server.Requests().constFirst().Path.startsWith("/ddg/html/"));
}

void tst_AiWebSearchService::oversizedReplyGoesOn()
{
    LoopbackHttpServer server(m_tls->Server);
    server.SetResponder([](const LoopbackHttpServer::Request& request) {
        if (request.Path.startsWith("/ddg"))
            return Reply::Body(200, QByteArray(AiWebSearchService::MaxReplyBytes + 1, 'x'), "text/html");
        return Reply::Body(200, Html(BingBlock("https://b.example/", "B", {})), "text/html");
    });
    const auto service = Service(server);
    LogWatch log;
    const auto outcome = Search(*service, QString(), u"q"_qs);
    QVERIFY(QTest::qWaitFor([&] { return outcome->Done; }, Long));
    QCOMPARE(outcome->Value->size(), 1);
    QVERIFY(log.Contains(u"WARN"_qs, u"[AiSearch] DuckDuckGo failed: HttpRequestError"_qs));
}

void tst_AiWebSearchService::parseSearx()
{
    const QString json =
        uR"({"results":[{"url":"https://1.example/","title":null},{"url":""},{"url":"https://2.example/",
            "content":"two"},{"url":"https://3.example/"},{"url":"https://4.example/"}]})"_qs;
    const QList<AiSearchResult> two = AiWebSearchService::ParseSearxJson(json, 2);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.at(0).Title, QString());
    QCOMPARE(two.at(1).Snippet, u"two"_qs);

    LogWatch log;
    const QList<AiSearchResult> broken = AiWebSearchService::ParseSearxJson(
        uR"({"results":[{"url":"https://1.example/"},{"url":"https://2.example/","title":5},{"url":"https://3.example/"}]})"_qs,
        5);
    QCOMPARE(broken.size(), 1);
    QCOMPARE(log.Lines(), QStringList{u"WARN [AiSearch] ParseSearxJson failed: SearxFormatError"_qs});
    QVERIFY(AiWebSearchService::ParseSearxJson(u"{\"other\":[]}"_qs, 5).isEmpty());
}

void tst_AiWebSearchService::parseDuckDuckGo()
{
    const QList<AiSearchResult> results = AiWebSearchService::ParseDuckDuckGoHtml(QString::fromUtf8(DdgPage), 5);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).Title, u"A & B"_qs);
    QCOMPARE(results.at(0).Url, u"https://a.example/图"_qs);
    QCOMPARE(results.at(0).Snippet, u"first snippet here"_qs);
    QCOMPARE(results.at(0).Source, u"duckduckgo"_qs);
    // Paired by position: the skipped links' snippets are not reused.
    QCOMPARE(results.at(1).Url, u"http://d.example/"_qs);
    QCOMPARE(results.at(1).Snippet, u"fourth"_qs);
    QCOMPARE(AiWebSearchService::ParseDuckDuckGoHtml(QString::fromUtf8(DdgPage), 1).size(), 1);
}

void tst_AiWebSearchService::parseBing()
{
    const QString page = QString::fromUtf8(Html(
        BingBlock(BingTarget("https://a.example/x"), "<strong>A</strong>&nbsp;title",
                  "<p class=\"s\">one</p><p>two</p>") +
        "<li class=\"b_algo\"><div>no heading</div></li>" + BingBlock("https://plain.example/", "Plain", {}) +
        BingBlock("javascript:void(0)", "Refused", "<p>x</p>") + BingBlock(BingTarget("javascript:x"), "Kept", {})));
    const QList<AiSearchResult> results = AiWebSearchService::ParseBingHtml(page, 5);
    QCOMPARE(results.size(), 3);
    QCOMPARE(results.at(0).Title, u"A title"_qs);
    QCOMPARE(results.at(0).Url, u"https://a.example/x"_qs);
    QCOMPARE(results.at(0).Snippet, u"one"_qs);
    QCOMPARE(results.at(0).Source, u"bing"_qs);
    QCOMPARE(results.at(1).Url, u"https://plain.example/"_qs);
    QCOMPARE(results.at(1).Snippet, QString());
    // A decoded target is taken without a scheme check.
    QCOMPARE(results.at(2).Url, u"javascript:x"_qs);
    QCOMPARE(AiWebSearchService::ParseBingHtml(page, 1).size(), 1);
}

void tst_AiWebSearchService::decodeBingUrl_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("decoded");
    // "https://x.example/ab" is 20 bytes: 27 characters, 4k+3.
    QTest::newRow("4k+3") << u"/ck/a?u=a1aHR0cHM6Ly94LmV4YW1wbGUvYWI&ntb=1"_qs << u"https://x.example/ab"_qs;
    // "https://x.example/a" is 19 bytes: 26 characters, 4k+2.
    QTest::newRow("4k+2") << u"/ck/a?U=A1aHR0cHM6Ly94LmV4YW1wbGUvYQ"_qs << u"https://x.example/a"_qs;
    QTest::newRow("url alphabet") << u"u=a1aHR0cHM6Ly94LmV4YW1wbGUvPz8-"_qs << u"https://x.example/?\?>"_qs;
    QTest::newRow("4k+1") << u"u=a1aHR0c"_qs << QString();
    QTest::newRow("invalid") << u"u=a1aH!0cHM6"_qs << QString();
    QTest::newRow("direct") << u"HTTPS://direct.example/"_qs << u"HTTPS://direct.example/"_qs;
    QTest::newRow("relative") << u"/search?q=x"_qs << QString();
}

void tst_AiWebSearchService::decodeBingUrl()
{
    QFETCH(QString, link);
    QFETCH(QString, decoded);
    QCOMPARE(AiWebSearchService::DecodeBingUrl(link), decoded);
}

void tst_AiWebSearchService::cleanText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("tags") << u"<b>粗</b>体<br/>行"_qs << u"粗 体 行"_qs;
    QTest::newRow("escaped markup") << u"a &lt;em&gt;b&lt;/em&gt; &amp;amp;"_qs << u"a b &amp;"_qs;
    QTest::newRow("white space of all scripts") << u"\n a\u3000\u00a0 b\t"_qs << u"a b"_qs;
    QTest::newRow("multi-line tag") << u"x<span\nclass=\"y\">z</span>"_qs << u"x z"_qs;
}

void tst_AiWebSearchService::cleanText()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(AiWebSearchService::CleanText(text), clean);
}

void tst_AiWebSearchService::contextPrompt()
{
    QList<AiSearchResult> results(2);
    results[0].Title = u"一"_qs;
    results[0].Url = u"https://1.example/"_qs;
    results[0].Snippet = QString(200, u'a') + u'b';
    results[1].Title = u"二"_qs;
    results[1].Url = u"https://2.example/"_qs;
    results[1].Snippet = QString(200, u'c');
    QCOMPARE(AiWebSearchService::BuildSearchContextPrompt(results),
             u"以下是从搜索引擎检索到的相关网页结果（用于辅助回答，引用时请在对应句末标注来源编号 [1][2] 等）：\r\n"
             "[1] 一\r\nURL: https://1.example/\r\n摘要: "_qs +
                 QString(200, u'a') + u"...\r\n[2] 二\r\nURL: https://2.example/\r\n摘要: "_qs + QString(200, u'c') +
                 u"\r\n"_qs);
}

void tst_AiWebSearchService::thumbnails()
{
    LoopbackHttpServer server(m_tls->Server);
    server.SetResponder([](const LoopbackHttpServer::Request& request) {
        const QByteArray path = request.Path;
        if (path == "/property-first")
            return Reply::Body(200, "<head><META property=\"og:image\" content=\" //cdn.example/a.png \"></head>",
                               "text/html");
        if (path == "/content-first")
            return Reply::Body(200, "<meta name=x content='/img/b.png' property='og:image'>", "text/html");
        if (path == "/image-src")
            return Reply::Body(200, "<link rel=\"image_src\" href=\"pics/c.png\">", "text/html");
        if (path == "/both")
            return Reply::Body(
                200, "<link rel=\"image_src\" href=\"/late.png\"><meta property=\"og:image\" content=\"/first.png\">",
                "text/html");
        if (path == "/long")
            return Reply::Body(200,
                               QByteArray(AiWebSearchService::MaxPageBytes, ' ') +
                                   "<meta property=\"og:image\" content=\"https://late.example/x.png\">",
                               "text/html");
        if (path == "/none")
            return Reply::Body(200, "<title>no picture</title>", "text/html");
        return Reply::Body(404, "gone", "text/html");
    });
    // A page limit that never fires: a slow machine reads every page.
    const auto service = Service(server, &m_stillClock);
    const QString base = server.Url(QString()).toString();
    QList<AiSearchResult> results;
    for (const QString& page : {u"/property-first"_qs, u"/content-first"_qs, u"/image-src"_qs, u"/both"_qs, u"/none"_qs,
                                u"/missing"_qs, u"/long"_qs})
        results.append({u"t"_qs, base + page, {}, {}, {}});
    results.append({u"t"_qs, u"javascript:x"_qs, {}, {}, u"old"_qs});
    results.append({u"t"_qs, u"http://10.0.0.1/"_qs, {}, {}, {}});
    const QList<AiSearchResult> enriched = Enrich(*service, results);
    const QString icon = base + u"/icons/s2/favicons?domain=127.0.0.1&sz=64"_qs;
    QStringList thumbnails;
    for (const AiSearchResult& result : enriched)
        thumbnails << result.ThumbnailUrl;
    QCOMPARE(thumbnails, (QStringList{u"https://cdn.example/a.png"_qs, u"https://127.0.0.1/img/b.png"_qs,
                                      u"pics/c.png"_qs, u"https://127.0.0.1/first.png"_qs, icon, icon, icon, QString(),
                                      base + u"/icons/s2/favicons?domain=10.0.0.1&sz=64"_qs}));
    // The private host and the script address were never asked.
    QCOMPARE(server.Requests().size(), 7);
    QCOMPARE(server.Requests().constFirst().Header("Accept-Language"), QByteArray("zh-CN,zh;q=0.9,en;q=0.8"));
}

void tst_AiWebSearchService::thumbnailsFourAtATime()
{
    LoopbackHttpServer server(m_tls->Server);
    Reply held = Reply::Body(200, "<meta property=\"og:image\" content=\"https://p.example/x.png\">", "text/html");
    held.Chunks.first().WaitForGate = true;
    server.Enqueue(held);
    // Never fired: the held pages wait for the test alone.
    ManualClock clock;
    const auto service = Service(server, &clock);
    QList<AiSearchResult> results;
    for (int i = 0; i < 6; ++i)
        results.append({u"t"_qs, server.Url(u"/%1"_qs.arg(i)).toString(), {}, {}, {}});
    auto outcome = std::make_shared<Outcome<QList<AiSearchResult>>>();
    Collect(outcome, service->EnrichWithThumbnailsAsync(results, {}));
    QVERIFY(QTest::qWaitFor([&] { return server.Requests().size() == 4; }, Long));
    server.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return server.Requests().size() == 5; }, Long));
    for (int i = 0; i < 5; ++i)
        server.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return outcome->Done; }, Long));
    QCOMPARE(server.Requests().size(), 6);
    for (const AiSearchResult& result : *outcome->Value)
        QCOMPARE(result.ThumbnailUrl, u"https://p.example/x.png"_qs);
}

void tst_AiWebSearchService::slowPageGetsTheIcon()
{
    LoopbackHttpServer server(m_tls->Server);
    Reply late = Reply::Body(200, "<meta property=\"og:image\" content=\"https://p.example/late.png\">", "text/html");
    late.Chunks.first().WaitForGate = true;
    server.Enqueue(late);
    ManualClock clock;
    const auto service = Service(server, &clock);
    QList<AiSearchResult> results = {{u"t"_qs, server.Url(u"/slow"_qs).toString(), {}, {}, {}}};
    auto outcome = std::make_shared<Outcome<QList<AiSearchResult>>>();
    Collect(outcome, service->EnrichWithThumbnailsAsync(results, {}));
    QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, Long));
    QVERIFY(QTest::qWaitFor([&] { return clock.Pending().contains(4000ms); }, Long));
    QVERIFY(clock.Fire(4000ms));
    QVERIFY(QTest::qWaitFor([&] { return outcome->Done; }, Long));
    server.OpenGate();
    QCOMPARE(outcome->Value->constFirst().ThumbnailUrl,
             server.Url(u"/icons/s2/favicons?domain=127.0.0.1&sz=64"_qs).toString());
}

QTEST_GUILESS_MAIN(tst_AiWebSearchService)
#include "tst_AiWebSearchService.moc"
