#include "base/logging/LogPrivacy.h"
#include "base/util/OperationCanceledError.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/ai/AiVisionService.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"
#include "core/settings/AppSettings.h"
#include "platform/native/TimeoutError.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualClock.h"
#include "support/TestSupport.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QMutex>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>

using Ostrane::Core::AiDefaultBaseUrls;
using Ostrane::Core::AiProtocolType;
using Ostrane::Core::AiVisionRequest;
using Ostrane::Core::AiVisionService;
using Ostrane::Core::AppSettings;
using Ostrane::Core::LogPrivacy;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::OrderedJsonWriter;
using Ostrane::Core::Net::HttpClient;
using Ostrane::Core::Net::HttpRequestError;
using Ostrane::Platform::TimeoutError;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::ManualClock;
using Reply = LoopbackHttpServer::Reply;
using std::chrono::milliseconds;

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(AiProtocolType)

namespace {

// Event-stream pieces of the two protocols.
QByteArray OpenAiDelta(const QByteArray& delta)
{
    return "data: {\"id\":\"c1\",\"choices\":[{\"index\":0,\"delta\":" + delta + "}]}\n\n";
}

QByteArray OpenAiContent(const QByteArray& text)
{
    return OpenAiDelta("{\"content\":\"" + text + "\"}");
}

const QByteArray kOpenAiDone = "data: [DONE]\n\n";

QByteArray ClaudeEvent(const QByteArray& type, const QByteArray& json)
{
    return "event: " + type + "\ndata: " + json + "\n\n";
}

QByteArray ClaudeText(const QByteArray& text)
{
    return ClaudeEvent("content_block_delta", "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":"
                                              "\"text_delta\",\"text\":\"" +
                                                  text + "\"}}");
}

QByteArray ClaudeThinking(const QByteArray& text)
{
    return ClaudeEvent("content_block_delta", "{\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":"
                                              "\"thinking_delta\",\"thinking\":\"" +
                                                  text + "\"}}");
}

const QByteArray kClaudePing = ClaudeEvent("ping", "{\"type\": \"ping\"}");
const QByteArray kClaudeError =
    ClaudeEvent("error", "{\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded\"}}");
const QByteArray kClaudeStop = ClaudeEvent("message_stop", "{\"type\":\"message_stop\"}");

// What one operation delivered and how it ended.
class Answer
{
public:
    AiVisionService::TextCallback Content(std::function<void(const QString&)> then = {})
    {
        return [this, then](const QString& text) {
            Record(u"C:"_qs + text);
            if (then)
                then(text);
        };
    }

    AiVisionService::TextCallback Thinking(std::function<void(const QString&)> then = {})
    {
        return [this, then](const QString& text) {
            Record(u"T:"_qs + text);
            if (then)
                then(text);
        };
    }

    void Watch(QCoro::Task<void> task) { m_running = Run(std::move(task)); }

    bool Finishes() const
    {
        return QTest::qWaitFor([&] { return m_done; }, 30000);
    }

    QStringList Events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }

    // Every callback ran on one thread, not the caller's.
    bool RanOffTheCallerThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads.size() == 1 && !m_threads.contains(QThread::currentThread());
    }

    // "ok", or the kind of error and its message.
    QString Failure() const
    {
        if (!m_error)
            return u"ok"_qs;
        try {
            std::rethrow_exception(m_error);
        } catch (const TimeoutError& error) {
            return u"timeout: "_qs + error.Message();
        } catch (const OperationCanceledError&) {
            return u"canceled"_qs;
        } catch (const HttpRequestError& error) {
            return u"http %1: "_qs.arg(error.Status()) + error.Message();
        } catch (const std::invalid_argument& error) {
            return u"argument: "_qs + QString::fromUtf8(error.what());
        } catch (const std::exception& error) {
            return u"other: "_qs + QString::fromUtf8(error.what());
        }
    }

private:
    void Record(const QString& event)
    {
        QMutexLocker lock(&m_mutex);
        m_events << event;
        m_threads.insert(QThread::currentThread());
    }

    QCoro::Task<void> Run(QCoro::Task<void> task)
    {
        try {
            co_await task;
        } catch (...) {
            m_error = std::current_exception();
        }
        m_done = true;
    }

    mutable QMutex m_mutex;
    QStringList m_events;
    QSet<QThread*> m_threads;
    std::exception_ptr m_error;
    bool m_done = false;
    QCoro::Task<void> m_running;
};

AiVisionRequest Request(const LoopbackHttpServer& server, AiProtocolType protocol, const QString& image = {})
{
    AiVisionRequest request;
    request.BaseUrl = server.Url(u"/v1"_qs).toString();
    request.ApiKey = u"sk-test"_qs;
    request.Model = u"m1"_qs;
    request.Prompt = u"hello"_qs;
    request.ImageBase64 = image;
    request.Protocol = protocol;
    return request;
}

QString Base(const LoopbackHttpServer& server)
{
    return server.Url(u"/v1"_qs).toString();
}

// Starts the request as the chat window does: text without a picture.
void Ask(AiVisionService& service, Answer& answer, const AiVisionRequest& request, bool disableThinking,
         std::stop_token cancel = {})
{
    if (request.ImageBase64.isEmpty())
        answer.Watch(
            service.AnalyzeTextStreamAsync(request, answer.Content(), answer.Thinking(), cancel, disableThinking));
    else
        answer.Watch(
            service.AnalyzeImageStreamAsync(request, answer.Content(), answer.Thinking(), cancel, disableThinking));
}

Reply OpenAiStream(const QList<QByteArray>& chunks)
{
    return Reply::EventStream(chunks);
}

AiVisionService::Options Loopback(HttpClient& client, const LoopbackHttpServer& server,
                                  AiVisionService::Delay wait = {})
{
    AiVisionService::Options options;
    options.Defaults.ChatCompletions = Base(server);
    options.Defaults.Messages = Base(server);
    options.Client = &client;
    options.Wait = std::move(wait);
    return options;
}

bool HasMatch(const QStringList& lines, const QString& pattern)
{
    const QRegularExpression expression(u"^"_qs + pattern + u"$"_qs);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return expression.match(line).hasMatch(); });
}

QString Redacted(const QString& line)
{
    return LogPrivacy::Redact(line);
}

const QByteArray kNoThinkingFields = "\"reasoning_effort\":\"low\",\"enable_thinking\":false,\"thinking\":{\"type\":"
                                     "\"disabled\"},\"chat_template_kwargs\":{\"enable_thinking\":false},";

} // namespace

class tst_AiVisionService : public QObject
{
    Q_OBJECT

private slots:
    void baseAddressIsNormalised_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QString>("normalised");
        const auto chat = AiProtocolType::OpenAI;
        const auto messages = AiProtocolType::Anthropic;
        QTest::newRow("blank chat") << u"  "_qs << chat << u"https://chat.example/v1"_qs;
        QTest::newRow("absent messages") << QString() << messages << u"https://messages.example/v1"_qs;
        QTest::newRow("trailing slashes") << u" https://h.example/v1// "_qs << chat << u"https://h.example/v1"_qs;
        QTest::newRow("capital V kept") << u"https://h.example/V1"_qs << messages << u"https://h.example/V1"_qs;
        QTest::newRow("inner v1 kept") << u"https://h.example/v1/proxy"_qs << messages
                                       << u"https://h.example/v1/proxy"_qs;
        QTest::newRow("api path kept for chat")
            << u"https://h.example/api/openai"_qs << chat << u"https://h.example/api/openai"_qs;
        QTest::newRow("api path versioned for messages")
            << u"https://h.example/api/claude"_qs << messages << u"https://h.example/api/claude/v1"_qs;
        QTest::newRow("ending api, chat") << u"https://h.example/api"_qs << chat << u"https://h.example/api/v1"_qs;
        QTest::newRow("ending api, messages")
            << u"https://h.example/api/"_qs << messages << u"https://h.example/api/v1"_qs;
        QTest::newRow("bare host") << u"http://127.0.0.1:8080"_qs << chat << u"http://127.0.0.1:8080/v1"_qs;
    }

    void baseAddressIsNormalised()
    {
        QFETCH(QString, address);
        QFETCH(AiProtocolType, protocol);
        QFETCH(QString, normalised);
        const AiDefaultBaseUrls defaults{u"https://chat.example/v1"_qs, u"https://messages.example/v1"_qs};
        QCOMPARE(AiVisionService::NormalizeBaseUrl(address, protocol, defaults), normalised);
    }

    void builtInDefaultsAreHttpsVersionOne()
    {
        for (const auto protocol : {AiProtocolType::OpenAI, AiProtocolType::Anthropic}) {
            const QString base = AiVisionService::NormalizeBaseUrl(QString(), protocol);
            QVERIFY2(base.startsWith(u"https://"_qs) && base.endsWith(u"/v1"_qs), qPrintable(base));
        }
    }

    void errorTextComesFromTheBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        const QString html = u"<html>"_qs + QString(294, u'x');
        const QString nullError = u"{\"error\":null,\"pad\":\""_qs + QString(250, u'p') + u"\"}"_qs;
        const QString nullMessage = u"{\"message\":null,\"pad\":\""_qs + QString(250, u'p') + u"\"}"_qs;
        QTest::newRow("error text") << u"{\"error\":\"quota\"}"_qs << u"quota"_qs;
        QTest::newRow("error object message")
            << u"{\"error\":{\"message\":\"bad key\",\"type\":\"x\"}}"_qs << u"bad key"_qs;
        QTest::newRow("root message without error") << u"{\"message\":\"root\"}"_qs << u"root"_qs;
        QTest::newRow("root message beside an error without message")
            << u"{\"error\":{\"code\":1},\"message\":\"root\"}"_qs << u"root"_qs;
        QTest::newRow("null message gives the whole body") << nullMessage << nullMessage;
        QTest::newRow("null error is cut") << nullError << nullError.left(200) + u"..."_qs;
        QTest::newRow("html page is cut") << html << html.left(200) + u"..."_qs;
        QTest::newRow("short text stays") << u"Bad Gateway"_qs << u"Bad Gateway"_qs;
        QTest::newRow("message of another type") << u"{\"message\":5}"_qs << u"{\"message\":5}"_qs;
        QTest::newRow("empty body") << u""_qs << u"无响应内容"_qs;
        QTest::newRow("white space body") << u" \n "_qs << u"无响应内容"_qs;
    }

    void errorTextComesFromTheBody()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(AiVisionService::ExtractErrorMessage(body), text);
    }

    void payloadsAreWrittenInOrder_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("disableThinking");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        const auto chat = AiProtocolType::OpenAI;
        const auto messages = AiProtocolType::Anthropic;

        QTest::newRow("chat image without thinking")
            << chat << u"QUJD"_qs << u"image/jpeg"_qs << u" m1 "_qs << u" \u770b\u56fe "_qs << true
            << QByteArray("/v1/chat/completions")
            << QByteArray(
                   "{\"model\":\"m1\",\"stream\":true,\"max_tokens\":2048," + kNoThinkingFields +
                   "\"messages\":[{\"role\":\"user\",\"content\":[{\"type\":\"text\",\"text\":\"\\u770B\\u56FE\"},"
                   "{\"type\":\"image_url\",\"image_url\":{\"url\":\"data:image/jpeg;base64,QUJD\"}}]}]}");
        QTest::newRow("chat image, blank prompt and type")
            << chat << u"QUJD"_qs << u""_qs << u"m1"_qs << u"  "_qs << false << QByteArray("/v1/chat/completions")
            << QByteArray("{\"model\":\"m1\",\"stream\":true,\"max_tokens\":4096,\"messages\":[{\"role\":\"user\","
                          "\"content\":[{\"type\":\"text\",\"text\":" +
                          OrderedJsonWriter::Quote(AppSettings::BuiltinImagePrompt()).toUtf8() +
                          "},{\"type\":\"image_url\",\"image_url\":{\"url\":\"data:image/png;base64,QUJD\"}}]}]}");
        QTest::newRow("chat text with thinking, blank model")
            << chat << u""_qs << u""_qs << u" "_qs << u"hello"_qs << false << QByteArray("/v1/chat/completions")
            << QByteArray("{\"model\":\"gpt-4o\",\"stream\":true,\"max_tokens\":4096,\"messages\":[{\"role\":"
                          "\"user\",\"content\":\"hello\"}]}");
        QTest::newRow("chat text without thinking")
            << chat << u""_qs << u""_qs << u"m1"_qs << u"hello"_qs << true << QByteArray("/v1/chat/completions")
            << QByteArray("{\"model\":\"m1\",\"stream\":true,\"max_tokens\":2048," + kNoThinkingFields +
                          "\"messages\":[{\"role\":\"user\",\"content\":\"hello\"}]}");
        QTest::newRow("messages image, blank model")
            << messages << u"QUJD"_qs << u"image/webp"_qs << u""_qs << u"hello"_qs << true << QByteArray("/v1/messages")
            << QByteArray("{\"model\":\"claude-3-5-sonnet-20241022\",\"max_tokens\":4096,\"stream\":true,"
                          "\"messages\":[{\"role\":\"user\",\"content\":[{\"type\":\"image\",\"source\":{\"type\":"
                          "\"base64\",\"media_type\":\"image/webp\",\"data\":\"QUJD\"}},{\"type\":\"text\",\"text\":"
                          "\"hello\"}]}]}");
        QTest::newRow("messages text without thinking")
            << messages << u""_qs << u""_qs << u"m1"_qs << u"hello"_qs << true << QByteArray("/v1/messages")
            << QByteArray("{\"model\":\"m1\",\"max_tokens\":2048,\"stream\":true,\"messages\":[{\"role\":\"user\","
                          "\"content\":\"hello\"}]}");
        QTest::newRow("messages text with thinking")
            << messages << u""_qs << u""_qs << u"m1"_qs << u"hello"_qs << false << QByteArray("/v1/messages")
            << QByteArray("{\"model\":\"m1\",\"max_tokens\":4096,\"stream\":true,\"messages\":[{\"role\":\"user\","
                          "\"content\":\"hello\"}]}");
    }

    void payloadsAreWrittenInOrder()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(QString, image);
        QFETCH(QString, mime);
        QFETCH(QString, model);
        QFETCH(QString, prompt);
        QFETCH(bool, disableThinking);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        server.Enqueue(Reply::EventStream({protocol == AiProtocolType::OpenAI ? kOpenAiDone : kClaudeStop}));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        AiVisionRequest request = Request(server, protocol, image);
        request.MimeType = mime;
        request.Model = model;
        request.Prompt = prompt;
        Answer answer;
        Ask(service, answer, request, disableThinking);
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"ok"_qs);
        QCOMPARE(server.Requests().size(), 1);
        const LoopbackHttpServer::Request sent = server.Requests().constFirst();
        QCOMPARE(sent.Method, QByteArray("POST"));
        QCOMPARE(sent.Path, path);
        QCOMPARE(sent.Body, body);
        QCOMPARE(sent.Header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        if (!disableThinking) {
            // The table only learns about requests that asked for the fields.
            const QString base = Base(server) + u"|"_qs + model.trimmed();
            QVERIFY(!service.NoThinkingAcceptance(u"openai|"_qs + base));
            QVERIFY(!service.NoThinkingAcceptance(u"openai|vision|"_qs + base));
        }
    }

    void headersNameTheKeyOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("apiKey");
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("chat with key") << AiProtocolType::OpenAI << u" sk-1 "_qs << QByteArray("Bearer sk-1")
                                       << QByteArray() << QByteArray();
        QTest::newRow("chat without key")
            << AiProtocolType::OpenAI << u"  "_qs << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("messages with key") << AiProtocolType::Anthropic << u" ak-2 "_qs << QByteArray()
                                           << QByteArray("ak-2") << QByteArray("2023-06-01");
        QTest::newRow("messages without key")
            << AiProtocolType::Anthropic << u""_qs << QByteArray() << QByteArray() << QByteArray("2023-06-01");
    }

    void headersNameTheKeyOnlyWhenThereIsOne()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(QString, key);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, apiKey);
        QFETCH(QByteArray, version);
        LoopbackHttpServer server;
        server.Enqueue(Reply::EventStream({}));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        AiVisionRequest request = Request(server, protocol);
        request.ApiKey = key;
        Answer answer;
        Ask(service, answer, request, false);
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"ok"_qs);
        const LoopbackHttpServer::Request sent = server.Requests().value(0);
        QCOMPARE(sent.Header("Authorization"), authorization);
        QCOMPARE(sent.Header("x-api-key"), apiKey);
        QCOMPARE(sent.Header("anthropic-version"), version);
    }

    void blankAddressGoesToTheProtocolDefault_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("chat") << AiProtocolType::OpenAI << QByteArray("/v1/chat/completions");
        QTest::newRow("messages") << AiProtocolType::Anthropic << QByteArray("/v1/messages");
    }

    void blankAddressGoesToTheProtocolDefault()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(QByteArray, path);
        LoopbackHttpServer server;
        server.Enqueue(Reply::EventStream({}));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        AiVisionRequest request = Request(server, protocol);
        request.BaseUrl = u" "_qs;
        Answer answer;
        Ask(service, answer, request, true);
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"ok"_qs);
        QCOMPARE(server.Requests().value(0).Path, path);
    }

    void refusedFieldsAreDroppedForThatEndpoint_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("keyPrefix");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("failure");
        const QString text = u"[AiVision] Fast-mode fields rejected by upstream (HTTP %1), retrying clean payload: "_qs;
        const QString vision = u"[AiVision] 识图关思考字段被上游拒绝 (HTTP %1)，改用干净 payload 重试："_qs;
        QTest::newRow("text, 400") << u""_qs << 400 << u"openai|"_qs << text.arg(400) << u"ok"_qs;
        QTest::newRow("image, 400") << u"QUJD"_qs << 400 << u"openai|vision|"_qs << vision.arg(400) << u"ok"_qs;
        QTest::newRow("text, refused key")
            << u""_qs << 401 << u"openai|"_qs << text.arg(401) << u"http 401: AI 接口请求失败 (HTTP 401): bad key"_qs;
    }

    void refusedFieldsAreDroppedForThatEndpoint()
    {
        QFETCH(QString, image);
        QFETCH(int, status);
        QFETCH(QString, keyPrefix);
        QFETCH(QString, logLine);
        QFETCH(QString, failure);
        LoopbackHttpServer server;
        const Reply refusal = Reply::Body(status, "{\"error\":{\"message\":\"bad key\"}}");
        server.Enqueue(refusal);
        server.Enqueue(status == 401 ? refusal : OpenAiStream({OpenAiContent("fine"), kOpenAiDone}));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        const QString key = keyPrefix + Base(server) + u"|m1"_qs;
        LogWatch log;
        Answer first;
        Ask(service, first, Request(server, AiProtocolType::OpenAI, image), true);
        QVERIFY(first.Finishes());
        QCOMPARE(first.Failure(), failure);

        const QList<LoopbackHttpServer::Request> sent = server.Requests();
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).Body.contains(kNoThinkingFields));
        QVERIFY(sent.at(0).Body.contains("\"max_tokens\":2048"));
        QVERIFY(!sent.at(1).Body.contains("reasoning_effort"));
        QVERIFY(sent.at(1).Body.contains("\"max_tokens\":4096"));
        QCOMPARE(log.Messages(u"INFO"_qs).count(Redacted(logLine + key)), 1);
        QCOMPARE(service.NoThinkingAcceptance(key), std::optional<bool>(false));

        Answer second;
        Ask(service, second, Request(server, AiProtocolType::OpenAI, image), true);
        QVERIFY(second.Finishes());
        QCOMPARE(server.Requests().size(), 3);
        QVERIFY(!server.Requests().at(2).Body.contains("reasoning_effort"));
        QVERIFY(server.Requests().at(2).Body.contains("\"max_tokens\":4096"));
        QCOMPARE(log.Messages(u"INFO"_qs).count(Redacted(logLine + key)), 1);
    }

    void eventsReachTheCallbacksInOrder_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("skipped");
        const auto chat = AiProtocolType::OpenAI;
        const auto messages = AiProtocolType::Anthropic;

        QTest::newRow("done ends the stream")
            << chat << QList<QByteArray>{OpenAiContent("a"), kOpenAiDone, OpenAiContent("b")} << QStringList{u"C:a"_qs}
            << 0;
        QTest::newRow("a body ending without marker completes")
            << chat << QList<QByteArray>{OpenAiContent("a"), OpenAiContent("b")} << QStringList{u"C:a"_qs, u"C:b"_qs}
            << 0;
        QTest::newRow("null reasoning_content is passed over")
            << chat << QList<QByteArray>{OpenAiDelta("{\"reasoning_content\":null,\"reasoning\":\"r1\"}")}
            << QStringList{u"T:r1"_qs} << 0;
        QTest::newRow("reasoning before content")
            << chat << QList<QByteArray>{OpenAiDelta("{\"content\":\"c\",\"reasoning_content\":\"r\"}")}
            << QStringList{u"T:r"_qs, u"C:c"_qs} << 0;
        QTest::newRow("thinking member") << chat << QList<QByteArray>{OpenAiDelta("{\"thinking\":\"t\"}")}
                                         << QStringList{u"T:t"_qs} << 0;
        QTest::newRow("no choices yield nothing")
            << chat
            << QList<QByteArray>{"data: {\"choices\":[]}\n\n", "data: {\"id\":1}\n\n", OpenAiDelta("5"),
                                 OpenAiContent("a")}
            << QStringList{u"C:a"_qs} << 0;
        QTest::newRow("empty pieces are not delivered")
            << chat << QList<QByteArray>{OpenAiDelta("{\"content\":\"\",\"reasoning\":\"\"}")} << QStringList{} << 0;
        QTest::newRow("blank data line is skipped quietly")
            << chat << QList<QByteArray>{"data:   \n\n", OpenAiContent("a")} << QStringList{u"C:a"_qs} << 0;
        QTest::newRow("bad lines are skipped")
            << chat << QList<QByteArray>{"data: {not json\n\n", "data: [1,2]\n\n", OpenAiContent("a")}
            << QStringList{u"C:a"_qs} << 2;
        QTest::newRow("messages deltas, ping and error event")
            << messages
            << QList<QByteArray>{kClaudePing, ClaudeThinking("t"), ClaudeText("a"), kClaudeError, ClaudeText("b")}
            << QStringList{u"T:t"_qs, u"C:a"_qs, u"C:b"_qs} << 0;
        QTest::newRow("message_stop ends the stream")
            << messages << QList<QByteArray>{ClaudeText("a"), kClaudeStop, ClaudeText("b")} << QStringList{u"C:a"_qs}
            << 0;
        QTest::newRow("delta without text or thinking")
            << messages
            << QList<QByteArray>{ClaudeEvent("content_block_delta",
                                             "{\"type\":\"content_block_delta\",\"delta\":{\"partial_json\":\"x\"}}"),
                                 "data: {\"type\":5}\n\n"}
            << QStringList{} << 0;
        QTest::newRow("messages bad line")
            << messages << QList<QByteArray>{"data: nope\n\n", ClaudeText("a")} << QStringList{u"C:a"_qs} << 1;
    }

    void eventsReachTheCallbacksInOrder()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        QFETCH(int, skipped);
        LoopbackHttpServer server;
        server.Enqueue(Reply::EventStream(chunks));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Answer answer;
        Ask(service, answer, Request(server, protocol), false);
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"ok"_qs);
        QCOMPARE(answer.Events(), events);
        const QString name = protocol == AiProtocolType::OpenAI ? u"OpenAI"_qs : u"Claude"_qs;
        QCOMPARE(log.Messages(u"DEBUG"_qs).count(u"Failed parsing "_qs + name + u" chunk: runtime_error"_qs), skipped);
        QVERIFY(HasMatch(log.Messages(u"INFO"_qs), uR"(\[AiVision\] AnalyzeTextStreamAsync finished in \d+ms)"_qs));
        // Text requests log no stream summary.
        QVERIFY(!log.Contains(u"INFO"_qs, u"[AiVision] "_qs + name + u" SSE stream completed"_qs));
    }

    void throwingCallbackLosesOnlyItsLine()
    {
        LoopbackHttpServer server;
        server.Enqueue(Reply::EventStream({OpenAiContent("boom"),
                                           OpenAiDelta("{\"reasoning\":\"bad\",\"content\":"
                                                       "\"lost\"}"),
                                           OpenAiContent("after")}));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Answer answer;
        const auto failOn = [](const QString& word) {
            return [word](const QString& text) {
                if (text == word)
                    throw std::logic_error("callback failed");
            };
        };
        answer.Watch(service.AnalyzeTextStreamAsync(Request(server, AiProtocolType::OpenAI),
                                                    answer.Content(failOn(u"boom"_qs)),
                                                    answer.Thinking(failOn(u"bad"_qs)), {}, false));
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"ok"_qs);
        QCOMPARE(answer.Events(), (QStringList{u"C:boom"_qs, u"T:bad"_qs, u"C:after"_qs}));
        QCOMPARE(log.Messages(u"DEBUG"_qs).count(u"Failed parsing OpenAI chunk: logic_error"_qs), 2);
    }

    void imageStreamsLogTheirCounters_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("summary");
        QTest::newRow("chat") << AiProtocolType::OpenAI
                              << QList<QByteArray>{OpenAiDelta("{\"reasoning\":\"rr\"}"), OpenAiContent("abc"),
                                                   OpenAiContent("de"), kOpenAiDone}
                              << u"[AiVision] OpenAI SSE stream completed: Chunks=2, TotalChars=5, ThinkingChars=2"_qs;
        QTest::newRow("messages")
            << AiProtocolType::Anthropic << QList<QByteArray>{ClaudeThinking("rrr"), ClaudeText("abc"), kClaudeStop}
            << u"[AiVision] Claude SSE stream completed: Chunks=1, TotalChars=3, ThinkingChars=3"_qs;
    }

    void imageStreamsLogTheirCounters()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, summary);
        LoopbackHttpServer server;
        server.Enqueue(Reply::EventStream(chunks));
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Answer answer;
        Ask(service, answer, Request(server, protocol, u"QUJDRA=="_qs), true);
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"ok"_qs);
        const QStringList info = log.Messages(u"INFO"_qs);
        const QString name = protocol == AiProtocolType::OpenAI ? u"OpenAI"_qs : u"Anthropic"_qs;
        QVERIFY(info.contains(u"[AiVision] AnalyzeImageStreamAsync started: Protocol="_qs + name +
                              u", Model='m1', PromptChars=5, ImageBytes=8 chars"_qs));
        QVERIFY(info.contains(summary));
        QVERIFY(HasMatch(info, uR"(\[AiVision\] AnalyzeImageStreamAsync finished successfully in \d+ms)"_qs));
    }

    void answersStreamWhileTheyAreWritten_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("chat") << AiProtocolType::OpenAI << false;
        QTest::newRow("chat, gzip") << AiProtocolType::OpenAI << true;
        QTest::newRow("messages, gzip") << AiProtocolType::Anthropic << true;
    }

    void answersStreamWhileTheyAreWritten()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(bool, gzip);
        const bool chat = protocol == AiProtocolType::OpenAI;
        LoopbackHttpServer server;
        Reply reply = Reply::EventStream({chat ? OpenAiContent("one") : ClaudeText("one"),
                                          chat ? OpenAiContent("two") + kOpenAiDone : ClaudeText("two") + kClaudeStop});
        // The second piece leaves only once the first has reached the callback.
        reply.Chunks[1].WaitForGate = true;
        reply.Gzip = gzip;
        server.Enqueue(reply);
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        Answer answer;
        answer.Watch(service.AnalyzeTextStreamAsync(Request(server, protocol), answer.Content([&](const QString& text) {
            if (text == u"one")
                QMetaObject::invokeMethod(&server, [&server] { server.OpenGate(); });
        }),
                                                    {}));
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"ok"_qs);
        QCOMPARE(answer.Events(), (QStringList{u"C:one"_qs, u"C:two"_qs}));
        QVERIFY(answer.RanOffTheCallerThread());
        if (gzip)
            QVERIFY(server.Requests().value(0).Header("Accept-Encoding").contains("gzip"));
    }

    void failuresCarryTheirMessages_data()
    {
        QTest::addColumn<AiProtocolType>("protocol");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("events");
        Reply cut = Reply::EventStream({OpenAiContent("kept")});
        cut.CloseMidBody = true;
        QTest::newRow("chat status") << AiProtocolType::OpenAI << Reply::Body(500, "{\"error\":\"boom\"}")
                                     << u"http 500: AI 接口请求失败 (HTTP 500): boom"_qs << QStringList{};
        QTest::newRow("messages status")
            << AiProtocolType::Anthropic
            << Reply::Body(401, "{\"type\":\"error\",\"error\":{\"type\":\"authentication_error\",\"message\":"
                                "\"invalid x-api-key\"}}")
            << u"http 401: Claude 接口请求失败 (HTTP 401): invalid x-api-key"_qs << QStringList{};
        QTest::newRow("empty error body") << AiProtocolType::OpenAI << Reply::Body(502, "", "text/plain")
                                          << u"http 502: AI 接口请求失败 (HTTP 502): 无响应内容"_qs << QStringList{};
        QTest::newRow("body breaks off") << AiProtocolType::OpenAI << cut << u"http 200: "_qs
                                         << QStringList{u"C:kept"_qs};
    }

    void failuresCarryTheirMessages()
    {
        QFETCH(AiProtocolType, protocol);
        QFETCH(Reply, reply);
        QFETCH(QString, failure);
        QFETCH(QStringList, events);
        LoopbackHttpServer server;
        server.Enqueue(reply);
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Answer answer;
        Ask(service, answer, Request(server, protocol), false);
        QVERIFY(answer.Finishes());
        QVERIFY2(answer.Failure().startsWith(failure), qPrintable(answer.Failure()));
        QCOMPARE(answer.Events(), events);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(HasMatch(log.Messages(u"ERROR"_qs),
                         uR"(\[AiVision\] AnalyzeTextStreamAsync failed after \d+ms: HttpRequestError(\r?\n.*)*)"_qs));
    }

    void unreachableAddressesFail_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("nothing listens") << u"http://127.0.0.1:1/v1"_qs;
        QTest::newRow("not an absolute address") << u"not an address"_qs;
        QTest::newRow("another scheme") << u"file:///etc"_qs;
    }

    void unreachableAddressesFail()
    {
        QFETCH(QString, address);
        AiVisionService service;
        AiVisionRequest request;
        request.BaseUrl = address;
        request.ImageBase64 = u"QUJD"_qs;
        LogWatch log;
        Answer answer;
        Ask(service, answer, request, false);
        QVERIFY(answer.Finishes());
        QVERIFY2(answer.Failure().startsWith(u"http 0: "_qs), qPrintable(answer.Failure()));
        QVERIFY(log.Contains(u"ERROR"_qs, u"[AiVision] AnalyzeImageStreamAsync failed after "_qs));
    }

    void badRequestsFailAtOnceAndQuietly()
    {
        LoopbackHttpServer server;
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        LogWatch log;
        Answer missing;
        missing.Watch(service.AnalyzeImageStreamAsync(std::nullopt, missing.Content(), {}, {}, false));
        QVERIFY(missing.Finishes());
        QCOMPARE(missing.Failure(), u"argument: request"_qs);
        Answer missingText;
        missingText.Watch(service.AnalyzeTextStreamAsync(std::nullopt, missingText.Content(), {}));
        QVERIFY(missingText.Finishes());
        QCOMPARE(missingText.Failure(), u"argument: request"_qs);
        Answer blank;
        Ask(service, blank, Request(server, AiProtocolType::OpenAI, u" \n "_qs), false);
        QVERIFY(blank.Finishes());
        QCOMPARE(blank.Failure(), u"argument: 图片数据为空"_qs);
        QVERIFY(log.Entries().isEmpty());
        QVERIFY(server.Requests().isEmpty());
    }

    void timeLimitsRunOnTheClock_data()
    {
        QTest::addColumn<int>("timeoutSeconds");
        QTest::addColumn<QString>("image");
        QTest::addColumn<qint64>("limitMs");
        QTest::addColumn<qint64>("headersMs");
        QTest::addColumn<qint64>("firedMs");
        QTest::addColumn<QString>("logStart");
        const QString text = u"[AiVision] Text request timed out after "_qs;
        QTest::newRow("zero is one second") << 0 << u""_qs << qint64(1000) << qint64(120000) << qint64(1000) << text;
        QTest::newRow("ceiling of an hour")
            << 10000 << u""_qs << qint64(3600000) << qint64(3600000) << qint64(3600000) << text;
        QTest::newRow("headers wait at least two minutes")
            << 60 << u"QUJD"_qs << qint64(60000) << qint64(120000) << qint64(120000)
            << u"[AiVision] Image request timed out after "_qs;
        QTest::newRow("headers wait as long as the request")
            << 600 << u""_qs << qint64(600000) << qint64(600000) << qint64(600000) << text;
    }

    void timeLimitsRunOnTheClock()
    {
        QFETCH(int, timeoutSeconds);
        QFETCH(QString, image);
        QFETCH(qint64, limitMs);
        QFETCH(qint64, headersMs);
        QFETCH(qint64, firedMs);
        QFETCH(QString, logStart);
        LoopbackHttpServer server;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
        HttpClient client;
        ManualClock clock;
        AiVisionService service(Loopback(client, server, clock.AsDelay()));
        AiVisionRequest request = Request(server, AiProtocolType::OpenAI, image);
        request.TimeoutSeconds = timeoutSeconds;
        LogWatch log;
        Answer answer;
        Ask(service, answer, request, false);
        const QList<milliseconds> expected{milliseconds(limitMs), milliseconds(headersMs)};
        QVERIFY(QTest::qWaitFor([&] { return clock.Pending().size() == 2 && !server.Requests().isEmpty(); }, 20000));
        QCOMPARE(clock.Pending(), expected);
        QVERIFY(clock.Fire(milliseconds(firedMs)));
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"timeout: AI 请求超时，请重试或调整超时时间。"_qs);
        QVERIFY(HasMatch(log.Messages(u"WARN"_qs), QRegularExpression::escape(logStart) + uR"(\d+ms)"_qs));
        // Nothing keeps waiting once the request has ended.
        QVERIFY(QTest::qWaitFor([&] { return clock.Pending().isEmpty(); }, 20000));
    }

    void callerCancelIsNotATimeOut_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("logStart");
        QTest::newRow("text") << u""_qs << u"[AiVision] AnalyzeTextStreamAsync cancelled after "_qs;
        QTest::newRow("image") << u"QUJD"_qs << u"[AiVision] AnalyzeImageStreamAsync cancelled by user after "_qs;
    }

    void callerCancelIsNotATimeOut()
    {
        QFETCH(QString, image);
        QFETCH(QString, logStart);
        LoopbackHttpServer server;
        Reply reply = Reply::EventStream({OpenAiContent("first"), OpenAiContent("never")});
        reply.Chunks[1].WaitForGate = true;
        server.Enqueue(reply);
        HttpClient client;
        AiVisionService service(Loopback(client, server));
        std::stop_source cancel;
        LogWatch log;
        Answer answer;
        AiVisionService::TextCallback onContent = answer.Content([&](const QString&) { cancel.request_stop(); });
        const AiVisionRequest request = Request(server, AiProtocolType::OpenAI, image);
        if (image.isEmpty())
            answer.Watch(service.AnalyzeTextStreamAsync(request, onContent, cancel.get_token()));
        else
            answer.Watch(service.AnalyzeImageStreamAsync(request, onContent, {}, cancel.get_token(), false));
        QVERIFY(answer.Finishes());
        QCOMPARE(answer.Failure(), u"canceled"_qs);
        QCOMPARE(answer.Events(), QStringList{u"C:first"_qs});
        QVERIFY(HasMatch(log.Messages(u"WARN"_qs), QRegularExpression::escape(logStart) + uR"(\d+ms)"_qs));
        QVERIFY(!log.Contains(u"WARN"_qs, u"[AiVision] Text request timed out"_qs));
    }

    void tlsNeedsAKnownAuthority()
    {
        const std::optional<LoopbackHttpServer::TlsFixture> tls = LoopbackHttpServer::MakeTlsFixture();
        QVERIFY(tls);
        LoopbackHttpServer server(tls->Server);
        QVERIFY(server.IsListening());
        server.Enqueue(Reply::EventStream({OpenAiContent("secure"), kOpenAiDone}));

        HttpClient stranger;
        AiVisionService refusing(Loopback(stranger, server));
        Answer refused;
        Ask(refusing, refused, Request(server, AiProtocolType::OpenAI), false);
        QVERIFY(refused.Finishes());
        QVERIFY2(refused.Failure().startsWith(u"http 0: "_qs), qPrintable(refused.Failure()));
        QVERIFY(server.Requests().isEmpty());

        HttpClient trusting({tls->Authority});
        AiVisionService accepting(Loopback(trusting, server));
        Answer accepted;
        Ask(accepting, accepted, Request(server, AiProtocolType::OpenAI), false);
        QVERIFY(accepted.Finishes());
        QCOMPARE(accepted.Failure(), u"ok"_qs);
        QCOMPARE(accepted.Events(), QStringList{u"C:secure"_qs});
        QCOMPARE(server.Requests().value(0).Header("Authorization"), QByteArray("Bearer sk-test"));
    }
};

QTEST_GUILESS_MAIN(tst_AiVisionService)
#include "tst_AiVisionService.moc"
