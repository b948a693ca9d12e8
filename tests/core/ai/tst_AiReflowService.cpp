#include "base/logging/LogPrivacy.h"
#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/ai/AiReflowService.h"
#include "core/ai/AiVisionService.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"
#include "core/settings/AppSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <memory>

using Ostrane::Core::AiReflowBlockType;
using Ostrane::Core::AiReflowDecision;
using Ostrane::Core::AiReflowEdit;
using Ostrane::Core::AiReflowInputLine;
using Ostrane::Core::AiReflowOutcome;
using Ostrane::Core::AiReflowService;
using Ostrane::Core::AiVisionService;
using Ostrane::Core::AppSettings;
using Ostrane::Core::JsonTree;
using Ostrane::Core::LogPrivacy;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::OrderedJsonWriter;
using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpRequestError;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::ManualClock;
using Reply = LoopbackHttpServer::Reply;
using std::chrono::milliseconds;

Q_DECLARE_METATYPE(Reply)

namespace {

AiReflowInputLine Line(const QString& text)
{
    AiReflowInputLine line;
    line.Text = text;
    return line;
}

AiReflowInputLine Line(const QString& text, double x, double y, double height, float confidence)
{
    AiReflowInputLine line = Line(text);
    line.X = x;
    line.Y = y;
    line.Height = height;
    line.Confidence = confidence;
    line.HasGeometry = true;
    return line;
}

// The lines the prompt files were written for.
QList<AiReflowInputLine> PromptLines()
{
    AiReflowInputLine unplaced = Line(u"— 完 —"_qs);
    // Without geometry the numbers are not sent.
    unplaced.X = 5;
    unplaced.Height = 20;
    return {Line(u"第一章 总则"_qs, 12.4, 8.6, 30.26, 0.987f), Line(u""_qs),
            Line(u"int main() {"_qs, 0.4, 12345.6, 9.94, 0.5f), unplaced};
}

QList<AiReflowInputLine> ThreeLines()
{
    return {Line(u"标题"_qs, 10, 10, 40, 0.9f), Line(u"正文一"_qs), Line(u"正文二"_qs)};
}

QByteArray Fixture(const QString& name)
{
    QFile file(qEnvironmentVariable("TAMRIX_SOURCE_DIR") + u"/tests/fixtures/ai/"_qs + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString BlocksAnswer(const QString& blocks)
{
    return u"{\"blocks\":["_qs + blocks + u"]}"_qs;
}

QString OneBlock(const QString& fields)
{
    return BlocksAnswer(u"{\"type\":\"para\",\"lines\":[0]"_qs + fields + u"}"_qs);
}

// One paragraph over line 0 and a member beside the blocks.
QString WithMember(const QString& name, const QString& value)
{
    return uR"({"blocks":[{"type":"para","lines":[0]}],")"_qs + name + u"\":"_qs + value + u"}"_qs;
}

// The decision of an answer that must be valid for one line.
AiReflowDecision DecisionOf(const QString& answer)
{
    const AiReflowOutcome outcome = AiReflowService::ParseAndValidate(answer, 1);
    if (outcome.FailureKind != AiReflowOutcome::Succeeded || !outcome.Decision)
        qWarning("not a decision: %s", qPrintable(outcome.Message));
    return outcome.Decision.value_or(AiReflowDecision());
}

// A text form of what may be absent.
QString Shown(const std::optional<QString>& value)
{
    return value ? *value : u"(none)"_qs;
}

QByteArray OpenAiContent(const QByteArray& json)
{
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + json + "}}]}\n\n";
}

QByteArray OpenAiReasoning(const QByteArray& json)
{
    return "data: {\"choices\":[{\"index\":0,\"delta\":{\"reasoning_content\":" + json + "}}]}\n\n";
}

QByteArray ClaudeText(const QByteArray& json)
{
    return "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":"
           "\"text_delta\",\"text\":" +
           json + "}}\n\n";
}

// One reflow run as the recognition window starts it.
class Run
{
public:
    void Start(AiReflowService& service, QList<AiReflowInputLine> lines, int polishLevel)
    {
        m_running = Execute(service.AnalyzeAsync(std::move(lines), polishLevel));
    }

    bool Finishes() const
    {
        return QTest::qWaitFor([&] { return m_done; }, 30000);
    }

    const std::optional<AiReflowOutcome>& Outcome() const { return m_outcome; }
    QThread* ResumedOn() const { return m_thread; }

    // "ok", or the kind of error and its message.
    QString Failure() const
    {
        if (!m_error)
            return u"ok"_qs;
        try {
            std::rethrow_exception(m_error);
        } catch (const OperationCanceledError&) {
            return u"canceled"_qs;
        } catch (const HttpRequestError& error) {
            return u"http %1: "_qs.arg(error.Status()) + error.Message();
        } catch (const std::exception& error) {
            return u"other: "_qs + QString::fromUtf8(error.what());
        }
    }

private:
    QCoro::Task<void> Execute(QCoro::Task<AiReflowOutcome> task)
    {
        try {
            m_outcome = co_await task;
        } catch (...) {
            m_error = std::current_exception();
        }
        m_thread = QThread::currentThread();
        m_done = true;
    }

    std::optional<AiReflowOutcome> m_outcome;
    std::exception_ptr m_error;
    QThread* m_thread = nullptr;
    bool m_done = false;
    QCoro::Task<void> m_running;
};

AiVisionService::Options Loopback(HttpClient& client, AiVisionService::Delay wait = {})
{
    AiVisionService::Options options;
    options.Client = &client;
    options.Wait = std::move(wait);
    return options;
}

void Configure(const LoopbackHttpServer& server, const QString& protocol = u"OpenAI"_qs, int timeoutSeconds = 30)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->AiProtocol = protocol;
    settings->AiBaseUrl = server.Url(u"/v1"_qs).toString();
    settings->AiApiKey = u"sk-reflow"_qs;
    settings->AiModel = u"m-reflow"_qs;
    settings->AiTimeoutSeconds = timeoutSeconds;
}

} // namespace

class tst_AiReflowService : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppSettings::ResetCurrentForTesting(); }

    void configuredNeedsAnAddressAndAUsableKey_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("configured");
        QTest::newRow("address and key") << u"https://ai.example/v1"_qs << u"sk-1"_qs << true;
        QTest::newRow("blank address") << u"  "_qs << u"sk-1"_qs << false;
        QTest::newRow("blank key") << u"https://ai.example/v1"_qs << u" "_qs << false;
        QTest::newRow("key that was never opened") << u"https://ai.example/v1"_qs << u"dp:AQAAAN"_qs << false;
    }

    void configuredNeedsAnAddressAndAUsableKey()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, key);
        QFETCH(bool, configured);
        AppSettings::Current()->AiBaseUrl = baseUrl;
        AppSettings::Current()->AiApiKey = key;
        QCOMPARE(AiReflowService::IsConfigured(), configured);
    }

    void promptIsWrittenExactly_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("file");
        QTest::newRow("no polish") << 0 << u"reflow-prompt-level-0.txt"_qs;
        QTest::newRow("light polish") << 1 << u"reflow-prompt-level-1.txt"_qs;
        QTest::newRow("four kinds of fixes") << 2 << u"reflow-prompt-level-2.txt"_qs;
        QTest::newRow("boldest polish") << 3 << u"reflow-prompt-level-3.txt"_qs;
        QTest::newRow("level above the table") << 4 << u"reflow-prompt-level-4.txt"_qs;
        QTest::newRow("negative level") << -1 << u"reflow-prompt-level-0.txt"_qs;
    }

    void promptIsWrittenExactly()
    {
        QFETCH(int, level);
        QFETCH(QString, file);
        const QByteArray expected = Fixture(file);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(AiReflowService::BuildPrompt(PromptLines(), level).toUtf8(), expected);
    }

    void geometryIsWrittenInvariantly_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<float>("confidence");
        QTest::addColumn<QString>("written");
        QTest::newRow("halves round away from zero")
            << 12.5 << 2.5 << 0.25 << 0.125f << u"0. t | x=13,y=3,h=0.3 conf=0.13\n"_qs;
        QTest::newRow("no grouping") << 1234567.4 << 0.0 << 1234.56 << 1.0f
                                     << u"0. t | x=1234567,y=0,h=1234.6 conf=1.00\n"_qs;
    }

    void geometryIsWrittenInvariantly()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(float, confidence);
        QFETCH(QString, written);
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString prompt = AiReflowService::BuildPrompt({Line(u"t"_qs, x, y, height, confidence)}, 0);
        QLocale::setDefault(previous);
        QVERIFY2(prompt.contains(u"\n"_qs + written), qPrintable(prompt.left(200)));
    }

    void jsonIsTakenOutOfTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("json");
        const QString object = uR"({"blocks":[{"type":"para","lines":[0]}]})"_qs;
        QTest::newRow("bare object") << u"  "_qs + object + u"\n"_qs << object;
        QTest::newRow("reasoning before it") << u"<think>maybe {\"x\":1}</think>\n"_qs + object << object;
        QTest::newRow("reasoning in capitals, twice")
            << u"<THINK>a}</Think>"_qs + object + u"<think>b{</think>"_qs << object;
        QTest::newRow("unclosed reasoning swallows it") << u"<think>still thinking\n"_qs + object << QString();
        QTest::newRow("fence with a language") << u"```json\n"_qs + object + u"\n```\nDone."_qs << object;
        QTest::newRow("reasoning then fence") << u"<think>x</think>\n```\n"_qs + object + u"\n```"_qs << object;
        QTest::newRow("fence on one line") << u"```"_qs + object + u"```"_qs << object;
        QTest::newRow("prose around nested braces")
            << u"结果如下：{\"a\":{\"b\":1}} 完毕"_qs << u"{\"a\":{\"b\":1}}"_qs;
        QTest::newRow("no brace") << u"我无法完成"_qs << QString();
        QTest::newRow("closing before opening") << u"} and {"_qs << QString();
        QTest::newRow("empty") << u""_qs << QString();
    }

    void jsonIsTakenOutOfTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, json);
        const std::optional<QString> extracted = AiReflowService::ExtractJson(answer);
        QCOMPARE(extracted.has_value(), !json.isNull());
        if (extracted)
            QCOMPARE(*extracted, json);
    }

    void answersAreValidated_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString parse = u"AI 返回 JSON 解析失败："_qs;
        const auto block = [](const QString& lines) -> QString {
            return u"{\"type\":\"para\",\"lines\":"_qs + lines + u"}"_qs;
        };

        QTest::newRow("valid") << BlocksAnswer(block(u"[0,1]"_qs) + u","_qs + block(u"[2]"_qs)) << 0 << u""_qs;
        QTest::newRow("reordered")
            << BlocksAnswer(block(u"[0]"_qs) + u","_qs + block(u"[2]"_qs) + u","_qs + block(u"[1]"_qs)) << 2
            << u"行号校验失败：期望第 1 行，实际引用第 2 行（要求 0..2 全覆盖恰好一次且不重排）"_qs;
        QTest::newRow("repeated")
            << BlocksAnswer(block(u"[0,1,1]"_qs)) << 2
            << u"行号校验失败：期望第 2 行，实际引用第 1 行（要求 0..2 全覆盖恰好一次且不重排）"_qs;
        QTest::newRow("too few") << BlocksAnswer(block(u"[0,1]"_qs)) << 2
                                 << u"行号覆盖不完整：应覆盖 3 行，实际仅 2 行"_qs;
        QTest::newRow("too many") << BlocksAnswer(block(u"[0,1,2,3]"_qs)) << 2
                                  << u"行号覆盖不完整：应覆盖 3 行，实际仅 4 行"_qs;
        QTest::newRow("no blocks") << BlocksAnswer(u""_qs) << 2 << u"AI 决策不含任何排版块"_qs;
        QTest::newRow("empty block") << BlocksAnswer(block(u"[0]"_qs) + u","_qs + block(u"[]"_qs)) << 2
                                     << u"存在行号为空的排版块"_qs;
        QTest::newRow("no JSON") << u"抱歉，我不能"_qs << 3 << u"AI 返回中未找到 JSON 对象"_qs;
        QTest::newRow("no blocks member") << u"{\"styles\":{}}"_qs << 3 << parse + u"缺少 blocks 数组"_qs;
        QTest::newRow("blocks not a list") << u"{\"blocks\":{}}"_qs << 3 << parse + u"缺少 blocks 数组"_qs;
        QTest::newRow("block not an object") << BlocksAnswer(u"[0]"_qs) << 3 << parse + u"blocks 元素必须是对象"_qs;
        QTest::newRow("no type") << BlocksAnswer(u"{\"lines\":[0]}"_qs) << 3 << parse + u"块缺少 type 字段"_qs;
        QTest::newRow("type not a string")
            << BlocksAnswer(u"{\"type\":1,\"lines\":[0]}"_qs) << 3 << parse + u"块缺少 type 字段"_qs;
        QTest::newRow("no lines") << BlocksAnswer(u"{\"type\":\"para\"}"_qs) << 3 << parse + u"块缺少 lines 数组"_qs;
        QTest::newRow("lines checked before the type word")
            << BlocksAnswer(u"{\"type\":\"Title\",\"lines\":\"0\"}"_qs) << 3 << parse + u"块缺少 lines 数组"_qs;
        QTest::newRow("type word in capitals")
            << BlocksAnswer(u"{\"type\":\"Title\",\"lines\":[0,1,2]}"_qs) << 3 << parse + u"非法块类型：Title"_qs;
        QTest::newRow("type word before the line numbers")
            << BlocksAnswer(u"{\"type\":\"heading\",\"lines\":[\"0\"]}"_qs) << 3 << parse + u"非法块类型：heading"_qs;
        QTest::newRow("fractional line") << BlocksAnswer(block(u"[0,1.0,2]"_qs)) << 3
                                         << parse + u"lines 数组元素必须是整数"_qs;
        QTest::newRow("line as text") << BlocksAnswer(block(u"[\"0\"]"_qs)) << 3
                                      << parse + u"lines 数组元素必须是整数"_qs;
        QTest::newRow("line beyond 32 bits")
            << BlocksAnswer(block(u"[4294967296]"_qs)) << 3 << parse + u"lines 数组元素必须是整数"_qs;
        QTest::newRow("a later block's fault")
            << BlocksAnswer(block(u"[0]"_qs) + u",{\"type\":\"code\"}"_qs) << 3 << parse + u"块缺少 lines 数组"_qs;
    }

    void answersAreValidated()
    {
        QFETCH(QString, answer);
        QFETCH(int, kind);
        QFETCH(QString, message);
        const AiReflowOutcome outcome = AiReflowService::ParseAndValidate(answer, 3);
        QCOMPARE(outcome.FailureKind, kind);
        QCOMPARE(outcome.Message, message);
        QCOMPARE(outcome.Decision.has_value(), kind == 0);
    }

    void unreadableAnswersNameTheReader_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("broken JSON") << u"{\"blocks\":[}"_qs;
        QTest::newRow("edit block as text") << WithMember(u"edits"_qs, uR"([{"block":"0","orig":"a","fix":"b"}])"_qs);
        QTest::newRow("edit block null") << WithMember(u"edits"_qs, uR"([{"block":null,"orig":"a","fix":"b"}])"_qs);
        QTest::newRow("edit orig as number") << WithMember(u"edits"_qs, uR"([{"block":0,"orig":1,"fix":"b"}])"_qs);
        QTest::newRow("edit why as list")
            << WithMember(u"edits"_qs, uR"([{"block":0,"orig":"a","fix":"b","why":[]}])"_qs);
    }

    void unreadableAnswersNameTheReader()
    {
        QFETCH(QString, answer);
        const AiReflowOutcome outcome = AiReflowService::ParseAndValidate(answer, 1);
        QCOMPARE(outcome.FailureKind, AiReflowOutcome::UnreadableAnswer);
        const QString prefix = u"AI 返回 JSON 解析失败："_qs;
        QVERIFY2(outcome.Message.startsWith(prefix) && outcome.Message.size() > prefix.size(),
                 qPrintable(outcome.Message));
        QVERIFY(!outcome.Decision);
    }

    void optionalBlockFieldsAreTakenWhenValid_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("lang");
        const QString none = u"(none)"_qs;
        QTest::newRow("none given") << u""_qs << 0 << false << 0 << none;
        QTest::newRow("section title") << u",\"level\":3"_qs << 3 << false << 0 << none;
        QTest::newRow("level out of range") << u",\"level\":4"_qs << 0 << false << 0 << none;
        QTest::newRow("level written as a fraction") << u",\"level\":2.0"_qs << 0 << false << 0 << none;
        QTest::newRow("level as text") << u",\"level\":\"2\""_qs << 0 << false << 0 << none;
        QTest::newRow("ordered list") << u",\"ordered\":true,\"depth\":1"_qs << 0 << true << 1 << none;
        QTest::newRow("ordered as text") << u",\"ordered\":\"true\""_qs << 0 << false << 0 << none;
        QTest::newRow("deep list clamped") << u",\"depth\":5"_qs << 0 << false << 2 << none;
        QTest::newRow("negative depth clamped") << u",\"depth\":-1"_qs << 0 << false << 0 << none;
        QTest::newRow("code language") << u",\"lang\":\"python\""_qs << 0 << false << 0 << u"python"_qs;
        QTest::newRow("language of 24") << u",\"lang\":\""_qs + QString(24, u'x') + u"\""_qs << 0 << false << 0
                                        << QString(24, u'x');
        QTest::newRow("language of 25") << u",\"lang\":\""_qs + QString(25, u'x') + u"\""_qs << 0 << false << 0 << none;
        QTest::newRow("empty language") << u",\"lang\":\"\""_qs << 0 << false << 0 << none;
        QTest::newRow("unknown fields ignored")
            << u",\"confidence\":\"high\",\"level\":1"_qs << 1 << false << 0 << none;
    }

    void optionalBlockFieldsAreTakenWhenValid()
    {
        QFETCH(QString, fields);
        QFETCH(int, level);
        QFETCH(bool, ordered);
        QFETCH(int, depth);
        QFETCH(QString, lang);
        const AiReflowDecision decision = DecisionOf(OneBlock(fields));
        QCOMPARE(decision.Blocks.size(), 1);
        const auto& block = decision.Blocks.constFirst();
        QCOMPARE(block.Type, AiReflowBlockType::Para);
        QCOMPARE(block.Lines, QList<qint32>{0});
        QCOMPARE(block.Level, level);
        QCOMPARE(block.Ordered, ordered);
        QCOMPARE(block.Depth, depth);
        QCOMPARE(Shown(block.Lang), lang);
    }

    void everyBlockTypeIsRead()
    {
        const QStringList words{u"title"_qs, u"para"_qs, u"list"_qs, u"line"_qs, u"code"_qs, u"quote"_qs};
        QStringList blocks;
        for (qsizetype i = 0; i < words.size(); ++i)
            blocks << u"{\"type\":\"%1\",\"lines\":[%2]}"_qs.arg(words.at(i)).arg(i);
        const AiReflowOutcome outcome = AiReflowService::ParseAndValidate(BlocksAnswer(blocks.join(u',')), 6);
        QVERIFY2(outcome.Decision, qPrintable(outcome.Message));
        QList<AiReflowBlockType> types;
        for (const auto& block : outcome.Decision->Blocks)
            types << block.Type;
        QCOMPARE(types, (QList<AiReflowBlockType>{AiReflowBlockType::Title, AiReflowBlockType::Para,
                                                  AiReflowBlockType::List, AiReflowBlockType::Line,
                                                  AiReflowBlockType::Code, AiReflowBlockType::Quote}));
    }

    void stylesAreReadWordByWord_data()
    {
        QTest::addColumn<QString>("styles");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("paren");
        QTest::addColumn<QString>("punct");
        const QString none = u"(none)"_qs;
        QTest::newRow("capitals, the word null, an unknown word")
            << uR"({"quote":"CURLY","paren":"null","punct":"fancy"})"_qs << true << u"curly"_qs << none << none;
        QTest::newRow("all three") << uR"({"quote":"Corner","paren":"Chinese","punct":"english"})"_qs << true
                                   << u"corner"_qs << u"chinese"_qs << u"english"_qs;
        QTest::newRow("JSON nulls") << uR"({"quote":null,"paren":null,"punct":null})"_qs << false << none << none
                                    << none;
        QTest::newRow("other kinds and empty words")
            << uR"({"quote":1,"paren":"","punct":["chinese"]})"_qs << false << none << none << none;
        QTest::newRow("a word of another key")
            << uR"({"paren":"straight","punct":"chinese"})"_qs << true << none << none << u"chinese"_qs;
        QTest::newRow("not an object") << uR"("straight")"_qs << false << none << none << none;
    }

    void stylesAreReadWordByWord()
    {
        QFETCH(QString, styles);
        QFETCH(bool, present);
        QFETCH(QString, quote);
        QFETCH(QString, paren);
        QFETCH(QString, punct);
        const AiReflowDecision decision = DecisionOf(WithMember(u"styles"_qs, styles));
        QCOMPARE(decision.Styles.has_value(), present);
        const auto styleDecision = decision.Styles.value_or(Ostrane::Core::AiReflowStyleDecision());
        QCOMPARE(Shown(styleDecision.QuoteStyle), quote);
        QCOMPARE(Shown(styleDecision.ParenStyle), paren);
        QCOMPARE(Shown(styleDecision.PunctStyle), punct);
    }

    void editsKeepOnlyComplete_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("complete, why optional")
            << uR"([{"block":0,"orig":"设记","fix":"设计","why":"形近"},{"block":0,"orig":"a","fix":"b"}])"_qs
            << QStringList{u"0|设记|设计|形近"_qs, u"0|a|b|"_qs};
        QTest::newRow("empty or missing texts dropped")
            << uR"([{"block":0,"orig":"a","fix":""},{"block":0,"fix":"b"},{"block":0,"orig":"a","fix":null}])"_qs
            << QStringList();
        QTest::newRow("a block past the decision stays")
            << uR"([{"block":99,"orig":"a","fix":"b"}])"_qs << QStringList{u"99|a|b|"_qs};
        QTest::newRow("no block or not a 32-bit integer")
            << uR"([{"orig":"a","fix":"b"},{"block":1.5,"orig":"a","fix":"b"},{"block":8589934592,"orig":"a","fix":"b"}])"_qs
            << QStringList();
        QTest::newRow("entries that are not objects")
            << uR"([1,"x",{"block":2,"orig":"a","fix":"b"}])"_qs << QStringList{u"2|a|b|"_qs};
        QTest::newRow("a dropped edit's why is not read")
            << uR"([{"block":0,"orig":"a","fix":"","why":5}])"_qs << QStringList();
        QTest::newRow("not a list") << uR"({"block":0,"orig":"a","fix":"b"})"_qs << QStringList();
    }

    void editsKeepOnlyComplete()
    {
        QFETCH(QString, edits);
        QFETCH(QStringList, kept);
        const AiReflowDecision decision = DecisionOf(WithMember(u"edits"_qs, edits));
        QStringList read;
        for (const AiReflowEdit& edit : decision.Edits)
            read << u"%1|%2|%3|%4"_qs.arg(edit.Block).arg(edit.Orig, edit.Fix, edit.Why);
        QCOMPARE(read, kept);
    }

    void analysisAsksTheConfiguredModel_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("answer");
        const QStringList answer{
            u"<think>行高 40"_qs, u"，是标题</think>\n"_qs, uR"(```json
{"blocks":[{"type":"title","level":1,"lines":[0]},)"_qs,
            uR"({"type":"para","lines":[1,2]}],"styles":{"quote":"CURLY"},"edits":[{"block":1,"orig":"正文一","fix":"正文"}]}
```)"_qs};
        QTest::newRow("chat completions") << u"OpenAI"_qs << QByteArray("/v1/chat/completions") << answer;
        QTest::newRow("messages") << u"claude"_qs << QByteArray("/v1/messages") << answer;
    }

    void analysisAsksTheConfiguredModel()
    {
        QFETCH(QString, protocol);
        QFETCH(QByteArray, path);
        QFETCH(QStringList, answer);
        const bool chat = protocol == u"OpenAI";
        QList<QByteArray> events;
        // Reasoning the model streams apart is not part of the answer.
        if (chat)
            events << OpenAiReasoning(OrderedJsonWriter::Quote(u"先看标题"_qs).toUtf8());
        for (const QString& piece : answer) {
            const QByteArray quoted = OrderedJsonWriter::Quote(piece).toUtf8();
            events << (chat ? OpenAiContent(quoted) : ClaudeText(quoted));
        }
        events << (chat ? QByteArray("data: [DONE]\n\n")
                        : QByteArray("event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n"));
        const Reply reply = Reply::EventStream(events);
        LoopbackHttpServer server;
        server.Enqueue(reply);
        Configure(server, protocol);
        HttpClient client;
        AiVisionService vision(Loopback(client));
        AiReflowService service({&vision, {}});
        LogWatch log;
        Run run;
        run.Start(service, ThreeLines(), 1);
        QVERIFY(run.Finishes());
        QCOMPARE(run.Failure(), u"ok"_qs);
        // The answer is read where the run was started.
        QCOMPARE(run.ResumedOn(), QThread::currentThread());

        const AiReflowOutcome& outcome = *run.Outcome();
        QCOMPARE(outcome.FailureKind, AiReflowOutcome::Succeeded);
        QCOMPARE(outcome.Message, u""_qs);
        QVERIFY(outcome.Decision);
        QCOMPARE(outcome.Decision->Blocks.size(), 2);
        QCOMPARE(outcome.Decision->Blocks.at(0).Type, AiReflowBlockType::Title);
        QCOMPARE(outcome.Decision->Blocks.at(0).Level, 1);
        QCOMPARE(outcome.Decision->Blocks.at(1).Lines, (QList<qint32>{1, 2}));
        QCOMPARE(Shown(outcome.Decision->Styles.value().QuoteStyle), u"curly"_qs);
        QCOMPARE(outcome.Decision->Edits.size(), 1);
        QCOMPARE(outcome.Decision->Edits.at(0).Fix, u"正文"_qs);

        QCOMPARE(server.Requests().size(), 1);
        const LoopbackHttpServer::Request sent = server.Requests().constFirst();
        QCOMPARE(sent.Path, path);
        const JsonTree body = JsonTree::Parse(sent.Body);
        QCOMPARE(body.Member(u"model")->Text(), u"m-reflow"_qs);
        // Reasoning stays on: the full answer length and no fields that turn it off.
        QCOMPARE(body.Member(u"max_tokens")->Int32(), std::optional<qint32>(4096));
        QVERIFY(!body.Member(u"reasoning_effort"));
        const JsonTree& message = body.Member(u"messages")->Elements().constFirst();
        QCOMPARE(message.Member(u"content")->Text(), AiReflowService::BuildPrompt(ThreeLines(), 1));
        if (chat)
            QCOMPARE(sent.Header("Authorization"), QByteArray("Bearer sk-reflow"));
        else
            QCOMPARE(sent.Header("x-api-key"), QByteArray("sk-reflow"));

        const QRegularExpression finished(uR"(^\[AiReflow\] AnalyzeAsync finished in \d+ms, response (\d+) chars$)"_qs);
        QStringList counts;
        for (const QString& line : log.Messages(u"INFO"_qs)) {
            if (const QRegularExpressionMatch match = finished.match(line); match.hasMatch())
                counts << match.captured(1);
        }
        QCOMPARE(counts, QStringList{QString::number(answer.join(QString()).size())});
    }

    void unusableRunsEndWithAReason_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        QTest::newRow("no lines") << 0 << Reply::EventStream({}) << 2 << u"无输入行"_qs << 0;
        QTest::newRow("blank answer") << 3 << Reply::EventStream({OpenAiContent("\"  \\n\""), "data: [DONE]\n\n"}) << 3
                                      << u"AI 返回空响应"_qs << 1;
        QTest::newRow("answer that does not cover the lines")
            << 3
            << Reply::EventStream(
                   {OpenAiContent("\"{\\\"blocks\\\":[{\\\"type\\\":\\\"para\\\",\\\"lines\\\":[0,1]}]}\""),
                    "data: [DONE]\n\n"})
            << 2 << u"行号覆盖不完整：应覆盖 3 行，实际仅 2 行"_qs << 1;
    }

    void unusableRunsEndWithAReason()
    {
        QFETCH(int, lineCount);
        QFETCH(Reply, reply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, requests);
        LoopbackHttpServer server;
        server.Enqueue(reply);
        Configure(server);
        HttpClient client;
        AiVisionService vision(Loopback(client));
        AiReflowService service({&vision, {}});
        Run run;
        run.Start(service, ThreeLines().mid(0, lineCount), 0);
        QVERIFY(run.Finishes());
        QCOMPARE(run.Failure(), u"ok"_qs);
        QCOMPARE(run.Outcome()->FailureKind, kind);
        QCOMPARE(run.Outcome()->Message, message);
        QVERIFY(!run.Outcome()->Decision);
        QCOMPARE(server.Requests().size(), requests);
    }

    void failedRequestsAreNotCaught()
    {
        LoopbackHttpServer server;
        server.Enqueue(Reply::Body(401, R"({"error":{"message":"bad key"}})"));
        Configure(server);
        HttpClient client;
        AiVisionService vision(Loopback(client));
        AiReflowService service({&vision, {}});
        LogWatch log;
        Run run;
        run.Start(service, ThreeLines(), 0);
        QVERIFY(run.Finishes());
        QCOMPARE(run.Failure(), u"http 401: AI 接口请求失败 (HTTP 401): bad key"_qs);
        QVERIFY(!run.Outcome());
        QVERIFY(!log.Contains(u"INFO"_qs, u"[AiReflow] AnalyzeAsync finished"_qs));
    }

    void ownTimeLimitEndsTheRunAsCancelled_data()
    {
        QTest::addColumn<int>("timeoutSeconds");
        QTest::addColumn<qint64>("limitMs");
        QTest::newRow("the setting") << 45 << qint64(45000);
        QTest::newRow("below one second") << 0 << qint64(60000);
        QTest::newRow("beyond a day") << 100000000 << qint64(86400000);
    }

    void ownTimeLimitEndsTheRunAsCancelled()
    {
        QFETCH(int, timeoutSeconds);
        QFETCH(qint64, limitMs);
        LoopbackHttpServer server;
        Reply held;
        held.NoAnswer = true;
        server.Enqueue(held);
        Configure(server, u"OpenAI"_qs, timeoutSeconds);
        HttpClient client;
        ManualClock visionClock;
        AiVisionService vision(Loopback(client, visionClock.AsDelay()));
        ManualClock reflowClock;
        AiReflowService service({&vision, reflowClock.AsDelay()});
        LogWatch log;
        Run run;
        run.Start(service, ThreeLines(), 2);
        QVERIFY(QTest::qWaitFor([&] { return !server.Requests().isEmpty(); }, 20000));
        QCOMPARE(reflowClock.Pending(), QList<milliseconds>{milliseconds(limitMs)});
        QVERIFY(reflowClock.Fire(milliseconds(limitMs)));
        QVERIFY(run.Finishes());
        QCOMPARE(run.Failure(), u"canceled"_qs);
        QVERIFY(log.Contains(u"WARN"_qs, u"[AiVision] AnalyzeTextStreamAsync cancelled after "_qs));
        // Nothing keeps waiting once the run has ended.
        QVERIFY(QTest::qWaitFor([&] { return visionClock.Pending().isEmpty(); }, 20000));
    }
};

QTEST_GUILESS_MAIN(tst_AiReflowService)
#include "tst_AiReflowService.moc"
