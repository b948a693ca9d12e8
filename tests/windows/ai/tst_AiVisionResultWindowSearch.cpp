// Grounded answers in the AI chat window, offscreen: the web-search toggle
// turned on, a follow-up asked from the prompt box, the query planned by a
// loopback provider, the search asked of a loopback https SearXNG signed by a
// fixture authority, the grounded prompt as sent and the sources under the
// answer; no results, a search that runs out of time and the stop button.

#include "windows/ai/AiVisionResultWindow.h"

#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/ai/AiThumbnailFetch.h"
#include "core/ai/AiWebSearchService.h"
#include "core/settings/AppSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiSourceWidgets.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using Ostrane::Core::AiSearchResult;
using Ostrane::Core::AiThumbnailFetch;
using Ostrane::Core::AiWebSearchService;
using Ostrane::Core::AppSettings;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::AiSourceThumbnail;
using Ostrane::Windows::AiVisionResultWindow;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::ManualClock;
using Reply = LoopbackHttpServer::Reply;
using namespace std::chrono_literals;

namespace {

const int Long = 30000;

const QString QueryPrompt =
    u"你是搜索引擎查询词生成器。现在给你一张图片，你的唯一任务是“规划搜索策略”。\n"
    "【禁止】分析图片内容、禁止回答任何问题、禁止输出任何解释或正文。\n"
    "只输出 1 条用于网络搜索的中文关键词查询，用来检索与该图片主题（产品或品牌）相关的网页。\n"
    "要求：只输出查询词本身，不要任何解释、引号或标点结尾；3-8 个关键词，用空格分隔；\n"
    "从图片中提取品牌名、产品名、标语、专有名词等可检索信息，并把品牌名与产品类型/中文语境组合起来（例如“IN LIGHT "
    "松茸 超级食物 罐装”），避免只搜单个英文单词或通用词（如 light）；避免“这、是、一种、显示”等口语化填充词。"_qs;

QByteArray OpenAiContent(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + array.mid(1, array.size() - 2) + "}}]}\n\n";
}

Reply Answer(const QString& text)
{
    return Reply::EventStream({OpenAiContent(text), "data: [DONE]\n\n"});
}

QString SentPrompt(const LoopbackHttpServer::Request& request)
{
    const QJsonArray messages = QJsonDocument::fromJson(request.Body).object().value(u"messages"_qs).toArray();
    const QJsonValue content = messages.last().toObject().value(u"content"_qs);
    if (content.isString())
        return content.toString();
    for (const QJsonValue& part : content.toArray()) {
        if (part.toObject().value(u"type"_qs).toString() == u"text"_qs)
            return part.toObject().value(u"text"_qs).toString();
    }
    return {};
}

bool IsQueryRequest(const LoopbackHttpServer::Request& request)
{
    return SentPrompt(request) == QueryPrompt;
}

QByteArray Png(QColor color)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    image.save(&stream, "PNG");
    return bytes;
}

QImage Picture()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

QString Status(const AiVisionResultWindow& window)
{
    return window.TxtStatus->text();
}

QString AnswerText(const AiVisionResultWindow& window)
{
    const auto parts = window.CurrentBubble();
    return parts.AnswerView ? parts.AnswerView->Markdown() : QString();
}

bool Completed(const AiVisionResultWindow& window)
{
    return Status(window).startsWith(u"耗时 "_qs) && Status(window).endsWith(u"ms 完成"_qs);
}

void Ask(AiVisionResultWindow& window, const QString& text)
{
    window.TxtPromptInput->setText(text);
    QTest::keyClick(window.TxtPromptInput, Qt::Key_Return);
}

QString GroundedPrompt(const QString& question, const QString& context)
{
    return u"用户的问题/需求：\n"_qs + question + u"\n\n以下是联网检索到的相关网页内容（唯一的事实来源）：\n"_qs +
           context +
           u"\n\n回答规则（必须严格遵守）：\n"
           "- 你必须只根据上面提供的网页内容来回答用户的问题；同时结合图片内容组织表达。\n"
           "- 如果网页内容中没有提及用户想知道的信息，请明确回答“未找到相关信息”，不要臆测。\n"
           "- 引用网页内容时，只在对应句末用 [1] [2] 等编号标注来源，禁止在正文中粘贴或显示 URL，禁止使用 [[n]](url) "
           "这种链接写法。\n"
           "- 不要编造来源、不要引用未提供的网页；与图片主题无关的内容不要展开。\n"
           "- 输出要简洁清晰：优先用短句与分点，避免长段落、空话与重复；不要在回答末尾自行输出「参考来源」列表，"
           "界面会自动展示。"_qs;
}

} // namespace

class tst_AiVisionResultWindowSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_tls = LoopbackHttpServer::MakeTlsFixture();
        QVERIFY(m_tls);
    }
    void init()
    {
        AppSettings::ResetCurrentForTesting();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        AiThumbnailFetch::SetLoopbackAllowed(true);
        // A loaded machine can take longer than a real site may for a picture.
        AiThumbnailFetch::SetTimeout(std::chrono::milliseconds(Long));
    }
    void cleanup()
    {
        AiVisionResultWindow::SetEnvironment(AiVisionResultWindow::DefaultEnvironment());
        AiThumbnailFetch::SetLoopbackAllowed(false);
        AiThumbnailFetch::SetTimeout(AiThumbnailFetch::DefaultTimeout);
    }

    void groundedFollowUpWithSources();
    void fallsBackToThePlainAnswer_data();
    void fallsBackToThePlainAnswer();
    void stopBeforeTheAnswer_data();
    void stopBeforeTheAnswer();

private:
    // The provider at chat, the search at search; the first question is
    // answered plainly, then the toggle turns the web search on.
    void Configure(const LoopbackHttpServer& chat, const LoopbackHttpServer& search, ManualClock* clock = nullptr)
    {
        const std::shared_ptr<AppSettings> settings = AppSettings::Current();
        settings->AiConfigs.clear();
        settings->AiProtocol = u"OpenAI"_qs;
        settings->AiBaseUrl = chat.Url(u"/v1"_qs).toString();
        settings->AiApiKey = u"sk-test"_qs;
        settings->AiModel = u"m1"_qs;
        settings->AiTimeoutSeconds = 60;
        settings->AiSearchEnabled = false;
        settings->AiThinkingEnabled = true;
        settings->AiSearchEndpoint = search.Url(u"/searx/"_qs).toString();
        AiWebSearchService::Options options;
        const QString base = search.Url(QString()).toString();
        options.Endpoints = {base + u"/ddg"_qs, base + u"/bing"_qs, base + u"/icons"_qs};
        options.ExtraAuthorities = {m_tls->Authority};
        if (clock != nullptr)
            options.Wait = clock->AsDelay();
        m_search = std::make_unique<AiWebSearchService>(options);
        AiVisionResultWindow::Environment environment = AiVisionResultWindow::DefaultEnvironment();
        environment.WebSearch = m_search.get();
        AiVisionResultWindow::SetEnvironment(environment);
    }
    // The first, plain question answered, then the toggle clicked on.
    bool OpenWithSearchOn(AiVisionResultWindow& window)
    {
        window.SetTargetImage(Picture(), u"第一问"_qs);
        if (!QTest::qWaitFor([&] { return Completed(window); }, Long))
            return false;
        QTest::mouseClick(window.BtnToggleSearch, Qt::LeftButton);
        return window.SearchEnabled() && AppSettings::Current()->AiSearchEnabled;
    }

    std::optional<LoopbackHttpServer::TlsFixture> m_tls;
    std::unique_ptr<AiWebSearchService> m_search;
    // Kept for the whole run: a wait given up resumes after its test ended.
    ManualClock m_stillClock;
};

void tst_AiVisionResultWindowSearch::groundedFollowUpWithSources()
{
    LoopbackHttpServer pictures;
    pictures.SetResponder(
        [](const LoopbackHttpServer::Request&) { return Reply::Body(200, Png(Qt::red), "image/png"); });
    LoopbackHttpServer search(m_tls->Server);
    search.SetResponder([&](const LoopbackHttpServer::Request& request) {
        if (request.Path.startsWith("/searx/search?")) {
            QJsonArray results;
            for (int i = 1; i <= 3; ++i)
                results.append(QJsonObject{{u"url"_qs, search.Url(u"/page%1"_qs.arg(i)).toString()},
                                           {u"title"_qs, u"页面 %1"_qs.arg(i)},
                                           {u"content"_qs, i == 2 ? QString() : u"摘要 %1"_qs.arg(i)},
                                           {u"engine"_qs, u"e"_qs}});
            Reply reply = Reply::Body(200, QJsonDocument(QJsonObject{{u"results"_qs, results}}).toJson());
            reply.Chunks.first().WaitForGate = true;
            return reply;
        }
        if (request.Path.startsWith("/page"))
            return Reply::Body(
                200, "<meta property=\"og:image\" content=\"" + pictures.Url(u"/p.png"_qs).toString().toUtf8() + "\">",
                "text/html");
        return Reply::Body(404, "none", "text/html");
    });
    LoopbackHttpServer chat;
    chat.SetResponder([](const LoopbackHttpServer::Request& request) {
        if (IsQueryRequest(request)) {
            Reply query = Answer(u"<think>想想</think>“罐装”，松茸\n超级食物！"_qs);
            query.Chunks.first().WaitForGate = true;
            return query;
        }
        return Answer(SentPrompt(request).startsWith(u"用户的问题/需求："_qs) ? u"有据可查 [1]"_qs : u"普通"_qs);
    });
    // Page limits that never fire: a slow machine still reads every page's picture.
    Configure(chat, search, &m_stillClock);
    AiVisionResultWindow window;
    QVERIFY(OpenWithSearchOn(window));

    LogWatch log;
    Ask(window, u"这是什么牌子？"_qs);
    QVERIFY(QTest::qWaitFor([&] { return chat.Requests().size() == 2; }, Long));
    QVERIFY(QTest::qWaitFor([&] { return Status(window) == u"正在规划检索策略..."_qs; }, Long));
    const LoopbackHttpServer::Request planning = chat.Requests().at(1);
    QCOMPARE(SentPrompt(planning), QueryPrompt);
    // Asked without reasoning although deep thinking is on.
    QVERIFY(window.ThinkingEnabled());
    QVERIFY(planning.Body.contains("\"enable_thinking\":false"));
    QVERIFY(planning.Body.contains(QByteArray("base64," + window.TargetImageBase64().toLatin1())));

    chat.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return !search.Requests().isEmpty(); }, Long));
    QVERIFY(QTest::qWaitFor([&] { return Status(window) == u"正在联网检索相关网页..."_qs; }, Long));
    QCOMPARE(search.Requests().constFirst().Path,
             "/searx/search?q=" + QUrl::toPercentEncoding(u"罐装 松茸 超级食物"_qs) +
                 "&format=json&language=zh-CN&safesearch=1&categories=general");
    QVERIFY(log.Contains(u"INFO"_qs, u"[AiVisionWindow] Generated search query chars=10"_qs));

    search.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(AnswerText(window), u"有据可查 [1]"_qs);
    QVERIFY(log.Contains(u"INFO"_qs, u"[AiVisionWindow] Search results: 3"_qs));
    QCOMPARE(chat.Requests().size(), 3);
    QList<AiSearchResult> found(3);
    for (int i = 0; i < 3; ++i) {
        found[i].Title = u"页面 %1"_qs.arg(i + 1);
        found[i].Url = search.Url(u"/page%1"_qs.arg(i + 1)).toString();
        found[i].Snippet = i == 1 ? QString() : u"摘要 %1"_qs.arg(i + 1);
    }
    // The follow-up is grounded on its own words: no earlier exchange.
    QCOMPARE(SentPrompt(chat.Requests().at(2)),
             GroundedPrompt(u"这是什么牌子？"_qs, AiWebSearchService::BuildSearchContextPrompt(found)));

    QWidget* section = window.CurrentBubble().ContentStack->findChild<QWidget*>(u"SourcesSection"_qs);
    QVERIFY(section != nullptr);
    QCOMPARE(section->findChild<Ostrane::Controls::TextBlock*>(u"SourcesHeader"_qs)->text(),
             u"🔗 参考来源 · 3 个网页"_qs);
    const QList<Ostrane::Controls::TextBlock*> titles =
        section->findChildren<Ostrane::Controls::TextBlock*>(u"SourceTitle"_qs);
    QCOMPARE(titles.size(), 3);
    QCOMPARE(titles.at(2)->text(), u"3. 页面 3"_qs);
    QCOMPARE(section->findChildren<Ostrane::Controls::TextBlock*>(u"SourceDescription"_qs).at(1)->text(),
             found.at(1).Url);
    const QList<AiSourceThumbnail*> images = section->findChildren<AiSourceThumbnail*>();
    QCOMPARE(images.size(), 3);
    QVERIFY(QTest::qWaitFor(
        [&] { return std::all_of(images.begin(), images.end(), [](auto* image) { return !image->Image().isNull(); }); },
        Long));
    QCOMPARE(images.at(0)->Image().pixelColor(0, 0), QColor(Qt::red));
    // The first, plain answer got no sources.
    QCOMPARE(window.findChildren<QWidget*>(u"SourcesSection"_qs).size(), 1);
}

void tst_AiVisionResultWindowSearch::fallsBackToThePlainAnswer_data()
{
    QTest::addColumn<bool>("timesOut");
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing found") << false << u"未检索到相关网页，仅依据图片分析"_qs;
    QTest::newRow("search times out") << true << u"联网流程失败，回退普通分析"_qs;
}

void tst_AiVisionResultWindowSearch::fallsBackToThePlainAnswer()
{
    QFETCH(bool, timesOut);
    QFETCH(QString, status);
    LoopbackHttpServer search(m_tls->Server);
    search.SetResponder([&](const LoopbackHttpServer::Request& request) {
        if (request.Path.startsWith("/searx")) {
            Reply reply = Reply::Body(200, R"({"results":[]})");
            reply.NoAnswer = timesOut;
            return reply;
        }
        return Reply::Body(200, "<html>nothing</html>", "text/html");
    });
    LoopbackHttpServer chat;
    chat.SetResponder([](const LoopbackHttpServer::Request& request) {
        if (IsQueryRequest(request))
            return Answer(u"关键词"_qs);
        Reply plain = Answer(u"普通回答"_qs);
        if (SentPrompt(request).contains(u"请参考上述上下文和图片，回答用户的最新追问："_qs))
            plain.Chunks.first().WaitForGate = true;
        return plain;
    });
    ManualClock clock;
    Configure(chat, search, &clock);
    AiVisionResultWindow window;
    QVERIFY(OpenWithSearchOn(window));

    LogWatch log;
    Ask(window, u"追问"_qs);
    if (timesOut) {
        QVERIFY(QTest::qWaitFor([&] { return !search.Requests().isEmpty(); }, Long));
        QVERIFY(QTest::qWaitFor([&] { return clock.Pending().contains(20000ms); }, Long));
        QVERIFY(clock.Fire(20000ms));
    }
    // The plain answer, with the conversation so far, is held on its way.
    QVERIFY(QTest::qWaitFor([&] { return chat.Requests().size() == 3; }, Long));
    QVERIFY(QTest::qWaitFor([&] { return Status(window) == status; }, Long));
    const QString prompt = SentPrompt(chat.Requests().at(2));
    QVERIFY(prompt.startsWith(u"以下是针对此图片的历史对话上下文："_qs));
    QVERIFY(prompt.contains(u"[用户]: 第一问"_qs));
    // The client sends the prompt trimmed.
    QVERIFY(prompt.endsWith(u"最新追问：\r\n追问"_qs));
    chat.OpenGate();
    QVERIFY(QTest::qWaitFor([&] { return Completed(window); }, Long));
    QCOMPARE(AnswerText(window), u"普通回答"_qs);
    QVERIFY(window.findChild<QWidget*>(u"SourcesSection"_qs) == nullptr);
    if (timesOut) {
        QVERIFY(log.Contains(u"ERROR"_qs, u"[AiVisionWindow] Search flow failed: OperationCanceledError"_qs));
        QCOMPARE(search.Requests().size(), 1);
    } else {
        QVERIFY(log.Contains(u"INFO"_qs, u"[AiVisionWindow] Search results: 0"_qs));
        QCOMPARE(search.Requests().size(), 3);
    }
}

void tst_AiVisionResultWindowSearch::stopBeforeTheAnswer_data()
{
    QTest::addColumn<bool>("duringSearch");
    QTest::newRow("planning") << false;
    QTest::newRow("search") << true;
}

void tst_AiVisionResultWindowSearch::stopBeforeTheAnswer()
{
    QFETCH(bool, duringSearch);
    LoopbackHttpServer search(m_tls->Server);
    Reply silent;
    silent.NoAnswer = true;
    search.Enqueue(silent);
    LoopbackHttpServer chat;
    chat.SetResponder([&](const LoopbackHttpServer::Request& request) {
        Reply reply = Answer(IsQueryRequest(request) ? u"关键词"_qs : u"普通"_qs);
        if (IsQueryRequest(request) && !duringSearch)
            reply.Chunks.first().WaitForGate = true;
        return reply;
    });
    Configure(chat, search);
    AiVisionResultWindow window;
    QVERIFY(OpenWithSearchOn(window));

    LogWatch log;
    Ask(window, u"追问"_qs);
    if (duringSearch)
        QVERIFY(QTest::qWaitFor([&] { return !search.Requests().isEmpty(); }, Long));
    else
        QVERIFY(QTest::qWaitFor([&] { return chat.Requests().size() == 2; }, Long));
    QTest::mouseClick(window.CurrentBubble().StopButton, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return Status(window) == u"已停止生成"_qs; }, Long));
    QCOMPARE(AnswerText(window), u"*（已停止生成）*"_qs);
    QVERIFY(window.CurrentBubble().StatusRow->isHidden());
    QVERIFY(QTest::qWaitFor(
        [&] { return log.Contains(u"INFO"_qs, u"[AiVisionWindow] Generation cleanly cancelled after "_qs); }, Long));
    chat.OpenGate();
    // Nothing more is asked of the search or the provider.
    QCOMPARE(search.Requests().size(), duringSearch ? 1 : 0);
    QCOMPARE(chat.Requests().size(), 2);
    QVERIFY(!log.Contains(u"ERROR"_qs, u"[AiVisionWindow] Search flow failed"_qs));
}

QTEST_MAIN(tst_AiVisionResultWindowSearch)
#include "tst_AiVisionResultWindowSearch.moc"
