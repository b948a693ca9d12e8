// The web-search query of a grounded question: the two prompts as sent, the
// clean-up of the model's answer and its fallbacks, and one request each way
// against a loopback provider.

#include "core/ai/AiSearchQuery.h"

#include "base/util/OperationCanceledError.h"
#include "core/ai/AiVisionService.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <optional>

using Ostrane::Core::AiApiConfig;
using Ostrane::Core::AiProtocolType;
using Ostrane::Core::AiSearchQuery;
using Ostrane::Core::OperationCanceledError;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

const int Long = 30000;

QByteArray OpenAiContent(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + array.mid(1, array.size() - 2) + "}}]}\n\n";
}

AiApiConfig Provider(const LoopbackHttpServer& server)
{
    AiApiConfig provider;
    provider.BaseUrl = server.Url(u"/v1"_qs).toString();
    provider.ApiKey = u"sk-test"_qs;
    return provider;
}

// The outcome of one generation: the query, or "cancelled".
struct Outcome
{
    std::optional<QString> Query;
    bool Cancelled = false;
    bool Done = false;
};

QCoro::Task<void> Generate(Outcome& outcome, QString image, QString text, const AiApiConfig& provider,
                           std::stop_token token)
{
    try {
        QCoro::Task<QString> asking =
            AiSearchQuery::GenerateSearchQueryAsync(image, text, AiProtocolType::OpenAI, u"m1"_qs, provider, 5, token);
        outcome.Query = co_await asking;
    } catch (const OperationCanceledError&) {
        outcome.Cancelled = true;
    }
    outcome.Done = true;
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

} // namespace

class tst_AiSearchQuery : public QObject
{
    Q_OBJECT

private slots:
    void prompts();
    void clean_data();
    void clean();
    void fallback_data();
    void fallback();
    void asksTheModel_data();
    void asksTheModel();
    void failureFallsBack();
    void cancellationPassesOn();
};

void tst_AiSearchQuery::prompts()
{
    const QString text =
        u"你是搜索引擎查询词生成器。下面是用户选中的一段文字，你的唯一任务是“规划搜索策略”。\n"
        u"【禁止】解释这段文字、回答任何问题、输出任何分析或正文。\n"
        u"只输出 1 条用于网络搜索的中文关键词查询，用来检索与该文字主题（产品或品牌）相关的网页。\n"
        u"要求：只输出查询词本身，不要任何解释、引号或标点结尾；3-8 个关键词，用空格分隔；\n"
        u"从中提取品牌名、产品名、标语、专有名词等可检索信息，并把品牌名与产品类型/中文语境组合起来（例如“IN LIGHT "
        u"松茸 "
        u"超级食物 罐装”），避免只搜单个英文单词或通用词（如 light）；避免“这、是、一种、显示”等口语化填充词。\n"
        u"\n"
        u"用户选中的文字：\n"_qs;
    QCOMPARE(AiSearchQuery::BuildPrompt(true, u"  咖啡机  "_qs), text + u"咖啡机"_qs);
    QCOMPARE(AiSearchQuery::BuildPrompt(true, QString(301, u'字')), text + QString(300, u'字'));
    QCOMPARE(AiSearchQuery::BuildPrompt(true, QString()), text);
    const QString image =
        u"你是搜索引擎查询词生成器。现在给你一张图片，你的唯一任务是“规划搜索策略”。\n"
        u"【禁止】分析图片内容、禁止回答任何问题、禁止输出任何解释或正文。\n"
        u"只输出 1 条用于网络搜索的中文关键词查询，用来检索与该图片主题（产品或品牌）相关的网页。\n"
        u"要求：只输出查询词本身，不要任何解释、引号或标点结尾；3-8 个关键词，用空格分隔；\n"
        u"从图片中提取品牌名、产品名、标语、专有名词等可检索信息，并把品牌名与产品类型/中文语境组合起来（例如“IN LIGHT "
        u"松茸 超级食物 罐装”），避免只搜单个英文单词或通用词（如 light）；避免“这、是、一种、显示”等口语化填充词。"_qs;
    QCOMPARE(AiSearchQuery::BuildPrompt(false, u"ignored"_qs), image);
}

void tst_AiSearchQuery::clean_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("query");
    QTest::newRow("think section") << u"<THINK>想一想\n咖啡</think>\n咖啡机 家用 推荐"_qs << u"咖啡机 家用 推荐"_qs;
    QTest::newRow("unclosed think") << u"咖啡机 <think>还没想完"_qs << u"咖啡机"_qs;
    QTest::newRow("full-width punctuation") << u"「某品牌」：新品，发布！"_qs << u"「某品牌」 新品 发布"_qs;
    QTest::newRow("quotes, brackets, breaks") << u"\"A\"\r\n[B]\t(C)【D】“E”"_qs << u"A B C D E"_qs;
    QTest::newRow("cut to 80") << QString(120, u'词') << QString(80, u'词');
    QTest::newRow("empty") << QString() << QString();
}

void tst_AiSearchQuery::clean()
{
    QFETCH(QString, answer);
    QFETCH(QString, query);
    QCOMPARE(AiSearchQuery::Clean(answer), query);
}

void tst_AiSearchQuery::fallback_data()
{
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fallback");
    QTest::newRow("text question") << true << u"  选中的文字  "_qs << u"选中的文字"_qs;
    QTest::newRow("long text question") << true << QString(301, u'文') << QString(300, u'文');
    QTest::newRow("image question") << false << u"ignored"_qs << u"图片"_qs;
    QTest::newRow("empty text question") << true << u"   "_qs << u"相关内容"_qs;
}

void tst_AiSearchQuery::fallback()
{
    QFETCH(bool, textMode);
    QFETCH(QString, text);
    QFETCH(QString, fallback);
    QCOMPARE(AiSearchQuery::Fallback(textMode, text), fallback);
}

void tst_AiSearchQuery::asksTheModel_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("query");
    QTest::newRow("text") << u" "_qs << u"<think>嗯</think>咖啡机 家用 推荐。"_qs << u"咖啡机 家用 推荐"_qs;
    QTest::newRow("image") << u"iVBORw0KGgo="_qs << u"<think>嗯"_qs << u"图片"_qs;
}

void tst_AiSearchQuery::asksTheModel()
{
    QFETCH(QString, image);
    QFETCH(QString, answer);
    QFETCH(QString, query);
    LoopbackHttpServer server;
    server.Enqueue(
        Reply::EventStream({OpenAiContent(answer.left(3)), OpenAiContent(answer.mid(3)), "data: [DONE]\n\n"}));
    LogWatch log;
    Outcome outcome;
    Generate(outcome, image, u"咖啡"_qs, Provider(server), {});
    QVERIFY(QTest::qWaitFor([&] { return outcome.Done; }, Long));
    QCOMPARE(outcome.Query, std::optional<QString>(query));
    QVERIFY(log.Contains(u"INFO"_qs, u"[AiVisionWindow] Generated search query chars=%1"_qs.arg(query.size())));
    const LoopbackHttpServer::Request sent = server.Requests().constFirst();
    const bool textMode = image.trimmed().isEmpty();
    QCOMPARE(SentPrompt(sent), AiSearchQuery::BuildPrompt(textMode, u"咖啡"_qs).trimmed());
    QCOMPARE(sent.Body.contains(QByteArray(QByteArray("base64,") + image.toLatin1())), !textMode);
    // Always asked without deep thinking.
    QVERIFY(sent.Body.contains("enable_thinking"));
}

void tst_AiSearchQuery::failureFallsBack()
{
    LoopbackHttpServer server;
    server.Enqueue(Reply::Body(500, R"({"error":{"message":"down"}})"));
    LogWatch log;
    Outcome outcome;
    Generate(outcome, {}, u" 选中的文字 "_qs, Provider(server), {});
    QVERIFY(QTest::qWaitFor([&] { return outcome.Done; }, Long));
    QCOMPARE(outcome.Query, std::optional<QString>(u"选中的文字"_qs));
    QVERIFY(log.Contains(u"WARN"_qs, u"[AiVisionWindow] Query generation failed: HttpRequestError"_qs));
    QVERIFY(!log.Contains(u"INFO"_qs, u"[AiVisionWindow] Generated search query"_qs));
}

void tst_AiSearchQuery::cancellationPassesOn()
{
    LoopbackHttpServer server;
    Reply held = Reply::EventStream({OpenAiContent(u"a"_qs), OpenAiContent(u"b"_qs)});
    held.Chunks[1].WaitForGate = true;
    server.Enqueue(held);
    LogWatch log;
    std::stop_source stop;
    Outcome outcome;
    Generate(outcome, {}, u"文字"_qs, Provider(server), stop.get_token());
    QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, Long));
    stop.request_stop();
    QVERIFY(QTest::qWaitFor([&] { return outcome.Done; }, Long));
    QVERIFY(outcome.Cancelled);
    QVERIFY(!outcome.Query);
    QVERIFY(!log.Contains(u"WARN"_qs, u"[AiVisionWindow] Query generation failed"_qs));
    server.OpenGate();
}

QTEST_GUILESS_MAIN(tst_AiSearchQuery)
#include "tst_AiSearchQuery.moc"
