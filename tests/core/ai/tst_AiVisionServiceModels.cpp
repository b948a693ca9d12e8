#include "base/logging/LogPrivacy.h"
#include "core/ai/AiVisionService.h"
#include "core/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QTest>

#include <optional>
#include <stop_token>

using Ostrane::Core::AiConnectionTestResult;
using Ostrane::Core::AiModelItem;
using Ostrane::Core::AiProtocolType;
using Ostrane::Core::AiVisionService;
using Ostrane::Core::LogPrivacy;
using Ostrane::Core::Net::HttpClient;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::ManualClock;
using Reply = LoopbackHttpServer::Reply;

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(AiProtocolType)

namespace {

const auto kChat = AiProtocolType::OpenAI;
const auto kMessages = AiProtocolType::Anthropic;

// Each model as "id|display name|owner".
QStringList Describe(const QList<AiModelItem>& models)
{
    QStringList rows;
    for (const AiModelItem& model : models)
        rows << model.Id + u"|"_qs + model.DisplayName + u"|"_qs + model.OwnedBy;
    return rows;
}

QStringList BuiltInModels()
{
    return {u"claude-3-5-sonnet-20241022|claude-3-5-sonnet-20241022 (推荐)|"_qs,
            u"claude-3-5-haiku-20241022|claude-3-5-haiku-20241022 (极速)|"_qs,
            u"claude-3-opus-20240229|claude-3-opus-20240229|"_qs,
            u"claude-3-sonnet-20240229|claude-3-sonnet-20240229|"_qs};
}

// A null text stands for an absent id.
std::optional<QStringView> Id(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional<QStringView>(text);
}

// The latency in place of "%1".
QString WithLatency(const QString& text, const QString& latency)
{
    return text.contains(u"%1"_qs) ? text.arg(latency) : text;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// One connection test as the provider editor starts it.
class Test
{
public:
    void Start(AiVisionService& service, AiProtocolType protocol, const QString& base, const QString& key,
               std::stop_token cancel = {})
    {
        m_running = Run(service.TestConnectionAndFetchModelsAsync(protocol, base, key, std::move(cancel)));
    }

    bool Finishes() const
    {
        return QTest::qWaitFor([&] { return m_done; }, 30000);
    }

    bool IsDone() const { return m_done; }
    const AiConnectionTestResult& Result() const { return m_result; }

private:
    QCoro::Task<void> Run(QCoro::Task<AiConnectionTestResult> test)
    {
        m_result = co_await test;
        m_done = true;
    }

    AiConnectionTestResult m_result;
    bool m_done = false;
    QCoro::Task<void> m_running;
};

QString Base(const LoopbackHttpServer& server)
{
    return server.Url(u"/v1"_qs).toString();
}

AiVisionService::Options Loopback(HttpClient& client, const LoopbackHttpServer& server,
                                  AiVisionService::Delay wait = {})
{
    AiVisionService::Options options;
    options.Wait = std::move(wait);
    options.Defaults.ChatCompletions = Base(server);
    options.Defaults.Messages = Base(server);
    options.Client = &client;
    return options;
}

const QByteArray kChatModels = R"({"object":"list","data":[{"id":"o1","object":"model","owned_by":"system"},
    {"id":"gpt-4o","owned_by":"openai"},{"id":"gpt-4"},{"id":"GPT-3.5-turbo","owned_by":null},
    {"id":"gpt-4-turbo","owned_by":"openai"}]})";
const QStringList kChatModelsSorted{u"GPT-3.5-turbo|GPT-3.5-turbo|"_qs, u"gpt-4|gpt-4|"_qs,
                                    u"gpt-4-turbo|gpt-4-turbo|openai"_qs, u"gpt-4o|gpt-4o|openai"_qs,
                                    u"o1|o1|system"_qs};

} // namespace

class tst_AiVisionServiceModels : public QObject
{
    Q_OBJECT

private slots:
    void modelIdsSortNaturally_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("version before its variant") << u"gpt-4"_qs << u"gpt-4o"_qs << -1;
        QTest::newRow("digit runs by value") << u"model-9"_qs << u"model-10"_qs << -1;
        QTest::newRow("leading zeros do not count") << u"a01"_qs << u"a1"_qs << 0;
        QTest::newRow("zeros keep their last digit") << u"a000"_qs << u"a0"_qs << 0;
        QTest::newRow("a long run padded with zeros") << u"a0010"_qs << u"a9"_qs << 1;
        QTest::newRow("case never decides") << u"GPT-4o"_qs << u"gpt-4O"_qs << 0;
        QTest::newRow("hyphen below letters") << u"gpt-4-turbo"_qs << u"gpt-4o"_qs << -1;
        QTest::newRow("letters by code unit") << u"gpt-4o"_qs << u"o1"_qs << -1;
        QTest::newRow("a digit against a letter") << u"v1"_qs << u"va"_qs << -1;
        QTest::newRow("arabic-indic digit run is shorter") << u"v\u0663"_qs << u"v10"_qs << -1;
        QTest::newRow("fullwidth digits by value") << u"m-\uFF11\uFF10"_qs << u"m-\uFF19"_qs << 1;
        QTest::newRow("same digits of two scripts") << u"m\u0663"_qs << u"m3"_qs << 1;
        QTest::newRow("the shorter rest first") << u"claude"_qs << u"claude-3"_qs << -1;
        QTest::newRow("empty before anything") << u""_qs << u"a"_qs << -1;
        QTest::newRow("absent before empty") << QString() << u""_qs << -1;
        QTest::newRow("both absent") << QString() << QString() << 0;
    }

    void modelIdsSortNaturally()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        QCOMPARE(Sign(AiVisionService::NaturalModelCompare(Id(a), Id(b))), sign);
        QCOMPARE(Sign(AiVisionService::NaturalModelCompare(Id(b), Id(a))), -sign);
    }

    void modelListsAreRead_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<bool>("warned");
        QTest::newRow("chat list sorted") << kChat << kChatModels << kChatModelsSorted << false;
        QTest::newRow("chat entries without an id are skipped")
            << kChat << QByteArray(R"({"data":[{"owned_by":5},{"id":""},{"id":null},{"id":"m1","owned_by":"me"}]})")
            << QStringList{u"m1|m1|me"_qs} << false;
        QTest::newRow("chat numeric id keeps the entries before")
            << kChat << QByteArray(R"({"data":[{"id":"b","owned_by":"o"},{"id":"a"},{"id":7},{"id":"c"}]})")
            << QStringList{u"a|a|"_qs, u"b|b|o"_qs} << true;
        QTest::newRow("chat numeric owner ends the list")
            << kChat << QByteArray(R"({"data":[{"id":"a"},{"id":"b","owned_by":1},{"id":"c"}]})")
            << QStringList{u"a|a|"_qs} << true;
        QTest::newRow("chat entry that is not an object")
            << kChat << QByteArray(R"({"data":[{"id":"a"},"b"]})") << QStringList{u"a|a|"_qs} << true;
        QTest::newRow("chat body that is not JSON") << kChat << QByteArray("<html>") << QStringList() << true;
        QTest::newRow("chat root that is not an object") << kChat << QByteArray("[]") << QStringList() << true;
        QTest::newRow("chat data that is not a list")
            << kChat << QByteArray(R"({"data":{"id":"a"}})") << QStringList() << false;
        QTest::newRow("messages display names")
            << kMessages
            << QByteArray(R"({"data":[{"id":"c2","display_name":"Claude Two"},{"id":"c10"},)"
                          R"({"id":"c1","display_name":null},{"id":"c3","display_name":""}]})")
            << QStringList{u"c1|c1|"_qs, u"c2|Claude Two|"_qs, u"c3||"_qs, u"c10|c10|"_qs} << false;
        QTest::newRow("messages numeric id, quietly")
            << kMessages << QByteArray(R"({"data":[{"id":"c1"},{"id":2},{"id":"c3"}]})") << QStringList{u"c1|c1|"_qs}
            << false;
        QTest::newRow("messages body that is not JSON") << kMessages << QByteArray("") << QStringList() << false;
    }

    void modelListsAreRead()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, models);
        QFETCH(bool, warned);
        LogWatch log;
        const QString text = QString::fromUtf8(body);
        const QList<AiModelItem> read =
            protocol == kChat ? AiVisionService::ParseOpenAiModels(text) : AiVisionService::ParseClaudeModels(text);
        QCOMPARE(Describe(read), models);
        QCOMPARE(log.Contains(u"WARN"_qs, u"ParseOpenAiModels failed: "_qs), warned);
        QCOMPARE(log.Messages(u"WARN"_qs).size(), warned ? 1 : 0);
    }

    void builtInModelsAreAFreshList()
    {
        QList<AiModelItem> first = AiVisionService::GetDefaultClaudeModels();
        QCOMPARE(Describe(first), BuiltInModels());
        first[0].Id = u"changed"_qs;
        first.removeLast();
        QCOMPARE(Describe(AiVisionService::GetDefaultClaudeModels()), BuiltInModels());
    }

    void providersAnswerTheTest_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("success");
        // %1 stands for the latency.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("logLine");

        const QByteArray refusal = R"({"error":{"message":"invalid key","type":"auth"}})";
        Reply withoutReason = Reply::Body(401, refusal);
        withoutReason.Reason = QByteArray();
        Reply ownReason = Reply::Body(401, refusal);
        ownReason.Reason = QByteArray("Key Refused");
        Reply unknownStatus = Reply::Body(499, "closed", "text/plain");
        unknownStatus.Reason = QByteArray();
        const QString success = u"连接成功 (耗时 %1ms)，获取到 %2 个模型"_qs;

        QTest::newRow("chat models") << kChat << Reply::Body(200, kChatModels) << true << success.arg(u"%1"_qs, u"5"_qs)
                                     << kChatModelsSorted << u"INFO"_qs
                                     << u"[AiVision] TestConnection OpenAI succeeded: Latency=%1ms, ModelsCount=5"_qs;
        QTest::newRow("chat without models")
            << kChat << Reply::Body(200, R"({"data":[]})") << true << success.arg(u"%1"_qs, u"0"_qs) << QStringList()
            << u"INFO"_qs << u"[AiVision] TestConnection OpenAI succeeded: Latency=%1ms, ModelsCount=0"_qs;
        QTest::newRow("chat 404") << kChat << Reply::Body(404, R"({"error":"no such route"})") << false
                                  << u"HTTP 404 Not Found: no such route"_qs << QStringList() << u"WARN"_qs
                                  << u"[AiVision] TestConnection OpenAI failed: HTTP 404, 错误码=404"_qs;
        QTest::newRow("chat 401 with its reason")
            << kChat << ownReason << false << u"HTTP 401 Key Refused: invalid key"_qs << QStringList() << u"WARN"_qs
            << u"[AiVision] TestConnection OpenAI failed: HTTP 401, 错误码=401"_qs;
        QTest::newRow("chat 401 without a reason")
            << kChat << withoutReason << false << u"HTTP 401 Unauthorized: invalid key"_qs << QStringList()
            << u"WARN"_qs << u"[AiVision] TestConnection OpenAI failed: HTTP 401, 错误码=401"_qs;
        QTest::newRow("status without a standard reason")
            << kChat << unknownStatus << false << u"HTTP 499 : closed"_qs << QStringList() << u"WARN"_qs
            << u"[AiVision] TestConnection OpenAI failed: HTTP 499, 错误码=499"_qs;
        QTest::newRow("messages models")
            << kMessages << Reply::Body(200, R"({"data":[{"id":"claude-b","display_name":"B"},{"id":"claude-a"}]})")
            << true << success.arg(u"%1"_qs, u"2"_qs) << QStringList{u"claude-a|claude-a|"_qs, u"claude-b|B|"_qs}
            << u"INFO"_qs << u"[AiVision] TestConnection Claude succeeded: Latency=%1ms, ModelsCount=2"_qs;
        QTest::newRow("messages without models")
            << kMessages << Reply::Body(200, R"({"data":[]})") << true << success.arg(u"%1"_qs, u"4"_qs)
            << BuiltInModels() << u"INFO"_qs
            << u"[AiVision] TestConnection Claude succeeded: Latency=%1ms, ModelsCount=4"_qs;
        QTest::newRow("messages 404") << kMessages << Reply::Body(404, "", "text/plain") << true
                                      << u"服务在线 (耗时 %1ms，上游未开放 models 列表接口，已加载标准模型)"_qs
                                      << BuiltInModels() << u"INFO"_qs
                                      << u"[AiVision] TestConnection Claude 404 (endpoint unexposed, loaded defaults): "
                                         u"Latency=%1ms"_qs;
        QTest::newRow("messages 401 without a reason")
            << kMessages << withoutReason << false << u"HTTP 401 Unauthorized: invalid key"_qs << QStringList()
            << u"WARN"_qs << u"[AiVision] TestConnection Claude failed: HTTP 401, 错误码=401"_qs;
    }

    void providersAnswerTheTest()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(Reply, reply);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(QStringList, models);
        QFETCH(QString, level);
        QFETCH(QString, logLine);
        LoopbackHttpServer server;
        server.Enqueue(reply);
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Test test;
        test.Start(service, protocol, Base(server) + u"/"_qs, u"sk-1"_qs);
        QVERIFY(test.Finishes());
        const AiConnectionTestResult& result = test.Result();
        const QString latency = QString::number(result.LatencyMs);
        QCOMPARE(result.IsSuccess, success);
        QCOMPARE(result.Message, WithLatency(message, latency));
        QCOMPARE(Describe(result.Models), models);
        QVERIFY(result.LatencyMs >= 0);
        QVERIFY2(log.Messages(level).contains(LogPrivacy::Redact(WithLatency(logLine, latency))),
                 qPrintable(log.Lines().join(u'\n')));
        const LoopbackHttpServer::Request sent = server.Requests().value(0);
        QCOMPARE(server.Requests().size(), 1);
        QCOMPARE(sent.Method, QByteArray("GET"));
        QCOMPARE(sent.Path, QByteArray("/v1/models"));
    }

    void testSendsTheProtocolsHeaders_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("apiKey");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("startLine");
        const QString start = u"[AiVision] TestConnection started: Protocol=%1, BaseUrl='%2', KeyConfigured=%3"_qs;
        QTest::newRow("chat with key") << kChat << u" sk-1 "_qs << QByteArray("Bearer sk-1") << QByteArray()
                                       << QByteArray() << start.arg(u"OpenAI"_qs, u"%1"_qs, u"True"_qs);
        QTest::newRow("chat without key") << kChat << u" "_qs << QByteArray() << QByteArray() << QByteArray()
                                          << start.arg(u"OpenAI"_qs, u"%1"_qs, u"False"_qs);
        QTest::newRow("messages with key")
            << kMessages << u"ak-2"_qs << QByteArray() << QByteArray("ak-2") << QByteArray("2023-06-01")
            << start.arg(u"Anthropic"_qs, u"%1"_qs, u"True"_qs);
        QTest::newRow("messages without key")
            << kMessages << u""_qs << QByteArray() << QByteArray() << QByteArray("2023-06-01")
            << start.arg(u"Anthropic"_qs, u"%1"_qs, u"False"_qs);
        QTest::newRow("another protocol value speaks messages")
            << AiProtocolType(7) << u"ak-3"_qs << QByteArray() << QByteArray("ak-3") << QByteArray("2023-06-01")
            << start.arg(u"7"_qs, u"%1"_qs, u"True"_qs);
    }

    void testSendsTheProtocolsHeaders()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(QString, key);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, apiKey);
        QFETCH(QByteArray, version);
        QFETCH(QString, startLine);
        LoopbackHttpServer server;
        server.Enqueue(Reply::Body(200, R"({"data":[{"id":"m"}]})"));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Test test;
        // A blank address tests the protocol's default one.
        test.Start(service, protocol, u"  "_qs, key);
        QVERIFY(test.Finishes());
        QVERIFY(test.Result().IsSuccess);
        const LoopbackHttpServer::Request sent = server.Requests().value(0);
        QCOMPARE(sent.Path, QByteArray("/v1/models"));
        QCOMPARE(sent.Header("Authorization"), authorization);
        QCOMPARE(sent.Header("x-api-key"), apiKey);
        QCOMPARE(sent.Header("anthropic-version"), version);
        QVERIFY2(log.Messages(u"INFO"_qs).contains(LogPrivacy::Redact(startLine.arg(Base(server)))),
                 qPrintable(log.Lines().join(u'\n')));
    }

    void testWaitsForTheWholeList()
    {
        LoopbackHttpServer server;
        Reply reply = Reply::Body(200, R"({"data":[{"id":"first"},)");
        reply.Chunks.append({R"({"id":"second"}]})", 0, true});
        server.Enqueue(reply);
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        Test test;
        test.Start(service, kChat, Base(server), u"sk"_qs);
        QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, 20000));
        QVERIFY(!test.IsDone());
        server.OpenGate();
        QVERIFY(test.Finishes());
        QVERIFY(test.Result().IsSuccess);
        QCOMPARE(Describe(test.Result().Models), (QStringList{u"first|first|"_qs, u"second|second|"_qs}));
    }

    void transferFailuresComeBackAsResults_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("cutBody");
        QTest::newRow("nothing listens") << u"http://127.0.0.1:1/v1"_qs << false;
        QTest::newRow("another scheme") << u"ftp://127.0.0.1/v1"_qs << false;
        QTest::newRow("body breaks off") << QString() << true;
    }

    void transferFailuresComeBackAsResults()
    {
        QFETCH(QString, address);
        QFETCH(bool, cutBody);
        LoopbackHttpServer server;
        Reply cut = Reply::Body(200, R"({"data":[{"id":"a"})");
        cut.CloseMidBody = true;
        server.Enqueue(cut);
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Test test;
        test.Start(service, kChat, cutBody ? Base(server) : address, u"sk"_qs);
        QVERIFY(test.Finishes());
        const AiConnectionTestResult& result = test.Result();
        QVERIFY(!result.IsSuccess);
        QVERIFY2(result.Message.startsWith(u"连接失败: "_qs) && result.Message.size() > 6, qPrintable(result.Message));
        QVERIFY(result.Models.isEmpty());
        QVERIFY(log.Contains(u"ERROR"_qs, u"[AiVision] TestConnection exception: HttpRequestError"_qs));
    }

    void heldTestsEnd_data()
    {
        QTest::addColumn<bool>("callerCancels");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("the caller cancels") << true << u"连接失败: The operation was canceled."_qs
                                            << u"[AiVision] TestConnection exception: OperationCanceledError"_qs;
        QTest::newRow("the time limit runs out")
            << false << u"连接失败: 请求超时 (120 秒)"_qs << u"[AiVision] TestConnection exception: TimeoutError"_qs;
    }

    void heldTestsEnd()
    {
        QFETCH(bool, callerCancels);
        QFETCH(QString, message);
        QFETCH(QString, logLine);
        LoopbackHttpServer server;
        Reply held;
        held.NoAnswer = true;
        server.Enqueue(held);
        HttpClient client;
        ManualClock clock;
        AiVisionService service(Loopback(client, server, clock.AsDelay()));
        std::stop_source cancel;
        LogWatch log;
        Test test;
        test.Start(service, kMessages, Base(server), u"ak"_qs, cancel.get_token());
        QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, 20000));
        QCOMPARE(clock.Pending(), QList<std::chrono::milliseconds>{std::chrono::seconds(120)});
        if (callerCancels)
            cancel.request_stop();
        else
            QVERIFY(clock.Fire(std::chrono::seconds(120)));
        QVERIFY(test.Finishes());
        QVERIFY(!test.Result().IsSuccess);
        QCOMPARE(test.Result().Message, message);
        QVERIFY(test.Result().Models.isEmpty());
        QVERIFY(log.Contains(u"ERROR"_qs, logLine));
        QVERIFY(QTest::qWaitFor([&] { return clock.Pending().isEmpty(); }, 20000));
    }
};

QTEST_GUILESS_MAIN(tst_AiVisionServiceModels)
#include "tst_AiVisionServiceModels.moc"
