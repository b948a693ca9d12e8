#include "core/ai/AiVisionService.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/ai/AiEventStreamReader.h"
#include "core/ai/StopDeadline.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"
#include "platform/native/TimeoutError.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QPromise>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace Ostrane::Core {

using std::chrono::milliseconds;

struct AiVisionService::Operation
{
    AiVisionRequest Request;
    bool IsImage = false;
    // Normalised for the request's protocol.
    QString BaseUrl;
    QString Prompt;
    TextCallback OnContent;
    TextCallback OnThinking;
    bool DisableThinking = false;
    std::stop_token Caller;
    // Fires when the caller stops or a time limit runs out.
    std::stop_source Linked;
    milliseconds Limit{0};

    // For the image requests' completion line.
    qint64 Chunks = 0;
    qint64 TotalChars = 0;
    qint64 ThinkingChars = 0;
};

namespace {

using OperationPtr = std::shared_ptr<AiVisionService::Operation>;

const QString kTimeoutMessage = QStringLiteral("AI 请求超时，请重试或调整超时时间。");
constexpr int kShortAnswerTokens = 2048;
constexpr int kFullAnswerTokens = 4096;

QString Elapsed(const QElapsedTimer& watch)
{
    return QString::number(watch.elapsed()) + QStringLiteral("ms");
}

QString ModelOrDefault(const AiVisionRequest& request)
{
    const QString model = request.Model.trimmed();
    if (!model.isEmpty())
        return model;
    return request.Protocol == AiProtocolType::Anthropic ? QStringLiteral("claude-3-5-sonnet-20241022")
                                                         : QStringLiteral("gpt-4o");
}

QString MediaType(const AiVisionRequest& request)
{
    return request.MimeType.isEmpty() ? QStringLiteral("image/png") : request.MimeType;
}

QCoro::Task<void> Complete(QCoro::Task<void> task, std::shared_ptr<QPromise<void>> promise)
{
    try {
        co_await task;
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

void ThrowIfEndedEarly(const Net::HttpStream& stream, const std::stop_token& cancel)
{
    const Net::HttpOutcome outcome = stream.Outcome();
    if (cancel.stop_requested() || outcome == Net::HttpOutcome::Canceled || outcome == Net::HttpOutcome::TimedOut)
        throw OperationCanceledError();
    if (outcome != Net::HttpOutcome::Completed)
        throw Net::HttpRequestError(stream.ErrorText(), stream.Status());
}

QCoro::Task<QString> ReadBodyAsync(std::shared_ptr<Net::HttpStream> stream, std::stop_token cancel)
{
    QByteArray body;
    while (std::optional<QByteArray> piece = co_await stream->ReadAsync())
        body += *piece;
    ThrowIfEndedEarly(*stream, cancel);
    co_return QString::fromUtf8(body);
}

QString CutTo200(const QString& body)
{
    return body.size() > 200 ? body.left(200) + QStringLiteral("...") : body;
}

// The string at a member, the whole body for null, none for anything else.
std::optional<QString> MessageText(const JsonTree& message, const QString& body)
{
    if (message.IsString())
        return message.Text();
    if (message.IsNull())
        return body;
    return std::nullopt;
}

std::optional<QString> StringMember(const JsonTree& object, QStringView name)
{
    const JsonTree* member = object.Member(name);
    if (member && member->IsString())
        return member->Text();
    return std::nullopt;
}

} // namespace

AiVisionService::AiVisionService()
    : AiVisionService(Options())
{}

AiVisionService::AiVisionService(Options options)
    : m_options(std::move(options))
    , m_client(m_options.Client ? *m_options.Client : Net::HttpClient::Shared())
    , m_thread(std::make_unique<QThread>())
{
    if (!m_options.Wait)
        m_options.Wait = &TranslationService::WaitAsync;
    m_thread->setObjectName(QStringLiteral("AiVision"));
    m_context = new QObject;
    m_context->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

AiVisionService::~AiVisionService()
{
    m_thread->quit();
    m_thread->wait();
}

AiVisionService& AiVisionService::Instance()
{
    static AiVisionService service;
    return service;
}

QCoro::Task<void> AiVisionService::AnalyzeImageStreamAsync(std::optional<AiVisionRequest> request,
                                                           TextCallback onContent, TextCallback onThinking,
                                                           std::stop_token cancellationToken, bool disableThinking)
{
    if (!request)
        throw std::invalid_argument("request");
    if (!onContent)
        throw std::invalid_argument("onContent");
    if (request->ImageBase64.trimmed().isEmpty())
        throw std::invalid_argument(QStringLiteral("图片数据为空").toStdString());
    auto operation = std::make_shared<Operation>();
    operation->IsImage = true;
    operation->Prompt = request->Prompt.trimmed();
    if (operation->Prompt.isEmpty())
        operation->Prompt = AppSettings::BuiltinImagePrompt();
    operation->Request = std::move(*request);
    operation->OnContent = std::move(onContent);
    operation->OnThinking = std::move(onThinking);
    operation->Caller = std::move(cancellationToken);
    operation->DisableThinking = disableThinking;
    co_await Start(std::move(operation));
}

QCoro::Task<void> AiVisionService::AnalyzeTextStreamAsync(std::optional<AiVisionRequest> request,
                                                          TextCallback onContent, std::stop_token cancellationToken)
{
    return AnalyzeTextStreamAsync(std::move(request), std::move(onContent), {}, std::move(cancellationToken), false);
}

QCoro::Task<void> AiVisionService::AnalyzeTextStreamAsync(std::optional<AiVisionRequest> request,
                                                          TextCallback onContent, TextCallback onThinking,
                                                          std::stop_token cancellationToken)
{
    return AnalyzeTextStreamAsync(std::move(request), std::move(onContent), std::move(onThinking),
                                  std::move(cancellationToken), false);
}

QCoro::Task<void> AiVisionService::AnalyzeTextStreamAsync(std::optional<AiVisionRequest> request,
                                                          TextCallback onContent, TextCallback onThinking,
                                                          std::stop_token cancellationToken, bool disableThinking)
{
    if (!request)
        throw std::invalid_argument("request");
    if (!onContent)
        throw std::invalid_argument("onContent");
    auto operation = std::make_shared<Operation>();
    operation->Prompt = request->Prompt.trimmed();
    operation->Request = std::move(*request);
    operation->OnContent = std::move(onContent);
    operation->OnThinking = std::move(onThinking);
    operation->Caller = std::move(cancellationToken);
    operation->DisableThinking = disableThinking;
    co_await Start(std::move(operation));
}

QCoro::Task<void> AiVisionService::Start(std::shared_ptr<Operation> operation)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    // The callbacks must never run on the caller's thread, which may be the UI's.
    QMetaObject::invokeMethod(m_context, [this, operation, promise] {
        [[maybe_unused]] QCoro::Task<void> running = Complete(Execute(operation), promise);
    });
    co_await done;
}

QCoro::Task<void> AiVisionService::Execute(std::shared_ptr<Operation> operation)
{
    const AiVisionRequest& request = operation->Request;
    const bool image = operation->IsImage;
    operation->BaseUrl = NormalizeBaseUrl(request.BaseUrl, request.Protocol, m_options.Defaults);
    if (image) {
        AppLogger::Info(QStringLiteral("[AiVision] AnalyzeImageStreamAsync started: Protocol=") +
                        ToString(request.Protocol) + QStringLiteral(", Model='") + request.Model +
                        QStringLiteral("', PromptChars=") + QString::number(operation->Prompt.size()) +
                        QStringLiteral(", ImageBytes=") + QString::number(request.ImageBase64.size()) +
                        QStringLiteral(" chars"));
    }
    operation->Limit = std::chrono::seconds(std::clamp(request.TimeoutSeconds, MinTimeoutSeconds, MaxTimeoutSeconds));
    const std::stop_callback linkCaller(operation->Caller, [operation] { operation->Linked.request_stop(); });
    const StopDeadline limit(m_options.Wait, operation->Limit, operation->Linked);
    QElapsedTimer watch;
    watch.start();
    try {
        if (request.Protocol == AiProtocolType::OpenAI)
            co_await StreamOpenAiAsync(operation);
        else
            co_await StreamClaudeAsync(operation);
        AppLogger::Info(image ? QStringLiteral("[AiVision] AnalyzeImageStreamAsync finished successfully in ") +
                                    Elapsed(watch)
                              : QStringLiteral("[AiVision] AnalyzeTextStreamAsync finished in ") + Elapsed(watch));
    } catch (const OperationCanceledError&) {
        if (operation->Caller.stop_requested()) {
            AppLogger::Warn(
                image ? QStringLiteral("[AiVision] AnalyzeImageStreamAsync cancelled by user after ") + Elapsed(watch)
                      : QStringLiteral("[AiVision] AnalyzeTextStreamAsync cancelled after ") + Elapsed(watch));
            throw;
        }
        AppLogger::Warn((image ? QStringLiteral("[AiVision] Image request timed out after ")
                               : QStringLiteral("[AiVision] Text request timed out after ")) +
                        Elapsed(watch));
        throw Platform::TimeoutError(kTimeoutMessage);
    } catch (const std::exception& error) {
        AppLogger::Error((image ? QStringLiteral("[AiVision] AnalyzeImageStreamAsync failed after ")
                                : QStringLiteral("[AiVision] AnalyzeTextStreamAsync failed after ")) +
                             Elapsed(watch) + QStringLiteral(": ") + ExceptionTypeName(error),
                         error);
        throw;
    }
}

QCoro::Task<void> AiVisionService::StreamOpenAiAsync(std::shared_ptr<Operation> operation)
{
    const bool image = operation->IsImage;
    const QString key = (image ? QStringLiteral("openai|vision|") : QStringLiteral("openai|")) + operation->BaseUrl +
                        QStringLiteral("|") + operation->Request.Model.trimmed();
    const QString endpoint = operation->BaseUrl + QStringLiteral("/chat/completions");
    const auto send = [&](bool useNoThinking) {
        return SendOnceAsync(operation, endpoint,
                             image ? BuildOpenAiPayload(*operation, useNoThinking)
                                   : BuildOpenAiTextPayload(*operation, useNoThinking));
    };

    const bool useNoThinking = operation->DisableThinking && AcceptsNoThinking(key);
    std::shared_ptr<Net::HttpStream> stream = co_await send(useNoThinking);
    if (!Net::IsSuccessStatus(stream->Status()) && useNoThinking) {
        // Any failing status counts: the fields are never sent there again.
        RefuseNoThinking(key);
        const QString status = QString::number(stream->Status());
        AppLogger::Info(image ? QStringLiteral("[AiVision] 识图关思考字段被上游拒绝 (HTTP ") + status +
                                    QStringLiteral(")，改用干净 payload 重试：") + key
                              : QStringLiteral("[AiVision] Fast-mode fields rejected by upstream (HTTP ") + status +
                                    QStringLiteral("), retrying clean payload: ") + key);
        stream.reset();
        stream = co_await send(false);
    }
    const int status = stream->Status();
    if (!Net::IsSuccessStatus(status)) {
        const QString body = co_await ReadBodyAsync(stream, operation->Linked.get_token());
        throw Net::HttpRequestError(QStringLiteral("AI 接口请求失败 (HTTP ") + QString::number(status) +
                                        QStringLiteral("): ") + ExtractErrorMessage(body),
                                    status);
    }
    co_await ReadEventsAsync(operation, std::move(stream));
}

QCoro::Task<void> AiVisionService::StreamClaudeAsync(std::shared_ptr<Operation> operation)
{
    const QByteArray payload =
        operation->IsImage
            ? BuildClaudePayload(*operation)
            : BuildClaudeTextPayload(*operation, operation->DisableThinking ? kShortAnswerTokens : kFullAnswerTokens);
    std::shared_ptr<Net::HttpStream> stream =
        co_await SendOnceAsync(operation, operation->BaseUrl + QStringLiteral("/messages"), payload);
    const int status = stream->Status();
    if (!Net::IsSuccessStatus(status)) {
        const QString body = co_await ReadBodyAsync(stream, operation->Linked.get_token());
        throw Net::HttpRequestError(QStringLiteral("Claude 接口请求失败 (HTTP ") + QString::number(status) +
                                        QStringLiteral("): ") + ExtractErrorMessage(body),
                                    status);
    }
    co_await ReadEventsAsync(operation, std::move(stream));
}

QCoro::Task<std::shared_ptr<Net::HttpStream>> AiVisionService::SendOnceAsync(std::shared_ptr<Operation> operation,
                                                                             QString endpoint, QByteArray payload)
{
    const AiVisionRequest& source = operation->Request;
    Net::HttpRequest request;
    request.Method = QByteArrayLiteral("POST");
    request.Url = QUrl(endpoint);
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    AppendKeyHeaders(request, source.Protocol, source.ApiKey);
    request.Body = std::move(payload);
    // A long time-out also waits that long for the first answer.
    const milliseconds headerLimit = std::max<milliseconds>(HeaderTimeout, operation->Limit);
    // The operation's own limits end it first; this only bounds a stray exchange.
    request.Timeout = headerLimit + operation->Limit;

    std::shared_ptr<Net::HttpStream> stream;
    {
        const StopDeadline headers(m_options.Wait, headerLimit, operation->Linked);
        stream = co_await m_client.OpenStreamAsync(std::move(request), operation->Linked.get_token());
    }
    if (stream->Status() == 0)
        ThrowIfEndedEarly(*stream, operation->Linked.get_token());
    if (stream->Status() == 0)
        throw Net::HttpRequestError(stream->ErrorText());
    co_return stream;
}

QCoro::Task<void> AiVisionService::ReadEventsAsync(std::shared_ptr<Operation> operation,
                                                   std::shared_ptr<Net::HttpStream> stream)
{
    const bool messages = operation->Request.Protocol != AiProtocolType::OpenAI;
    const QString name = messages ? QStringLiteral("Claude") : QStringLiteral("OpenAI");
    AiEventStreamReader reader(std::move(stream));
    while (const std::optional<QString> payload = co_await reader.NextDataAsync(operation->Linked.get_token())) {
        if (!messages && *payload == u"[DONE]")
            break;
        bool stop = false;
        try {
            const JsonTree root = JsonTree::Parse(payload->toUtf8());
            std::optional<QString> thinking;
            std::optional<QString> content;
            if (messages) {
                ClaudeDelta delta = ExtractClaudeDelta(root);
                stop = delta.Stop;
                thinking = std::move(delta.Thinking);
                content = std::move(delta.Text);
            } else {
                OpenAiDelta delta = ExtractOpenAiDelta(root);
                thinking = std::move(delta.Reasoning);
                content = std::move(delta.Content);
            }
            if (thinking && !thinking->isEmpty()) {
                operation->ThinkingChars += thinking->size();
                if (operation->OnThinking)
                    operation->OnThinking(*thinking);
            }
            if (content && !content->isEmpty()) {
                operation->Chunks += 1;
                operation->TotalChars += content->size();
                operation->OnContent(*content);
            }
        } catch (const std::exception& error) {
            AppLogger::Debug(QStringLiteral("Failed parsing ") + name + QStringLiteral(" chunk: ") +
                             ExceptionTypeName(error));
        } catch (...) {
            AppLogger::Debug(QStringLiteral("Failed parsing ") + name + QStringLiteral(" chunk: unknown"));
        }
        if (stop)
            break;
    }
    if (operation->IsImage) {
        AppLogger::Info(QStringLiteral("[AiVision] ") + name + QStringLiteral(" SSE stream completed: Chunks=") +
                        QString::number(operation->Chunks) + QStringLiteral(", TotalChars=") +
                        QString::number(operation->TotalChars) + QStringLiteral(", ThinkingChars=") +
                        QString::number(operation->ThinkingChars));
    }
}

bool AiVisionService::AcceptsNoThinking(const QString& key)
{
    QMutexLocker lock(&m_acceptanceMutex);
    auto found = m_noThinkingAcceptance.find(key);
    if (found == m_noThinkingAcceptance.end())
        found = m_noThinkingAcceptance.insert(key, true);
    return *found;
}

void AiVisionService::RefuseNoThinking(const QString& key)
{
    QMutexLocker lock(&m_acceptanceMutex);
    m_noThinkingAcceptance.insert(key, false);
}

std::optional<bool> AiVisionService::NoThinkingAcceptance(const QString& key) const
{
    QMutexLocker lock(&m_acceptanceMutex);
    const auto found = m_noThinkingAcceptance.constFind(key);
    if (found == m_noThinkingAcceptance.constEnd())
        return std::nullopt;
    return *found;
}

QString AiVisionService::NormalizeBaseUrl(const QString& address, AiProtocolType protocol,
                                          const AiDefaultBaseUrls& defaults)
{
    const bool messages = protocol == AiProtocolType::Anthropic;
    if (address.trimmed().isEmpty())
        return messages ? defaults.Messages : defaults.ChatCompletions;
    QString base = address.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    const bool versioned = base.endsWith(u"/v1", Qt::CaseInsensitive) || base.contains(u"/v1/", Qt::CaseInsensitive);
    if (versioned || (!messages && base.contains(u"/api/", Qt::CaseInsensitive)))
        return base;
    return base + QStringLiteral("/v1");
}

QString AiVisionService::ExtractErrorMessage(const QString& body)
{
    if (body.trimmed().isEmpty())
        return QStringLiteral("无响应内容");
    try {
        const JsonTree root = JsonTree::Parse(body.toUtf8());
        if (root.IsObject()) {
            const JsonTree* error = root.Member(u"error");
            if (error && error->IsString())
                return error->Text();
            const JsonTree* message = nullptr;
            if (error && error->IsObject())
                message = error->Member(u"message");
            if (!message && (!error || error->IsObject()))
                message = root.Member(u"message");
            if (message) {
                if (std::optional<QString> text = MessageText(*message, body))
                    return *text;
            }
        }
    } catch (const std::exception&) {
        // Not JSON: the body itself, below.
    }
    return CutTo200(body);
}

AiVisionService::OpenAiDelta AiVisionService::ExtractOpenAiDelta(const JsonTree& root)
{
    if (!root.IsObject())
        throw std::runtime_error("the event is not a JSON object");
    OpenAiDelta result;
    const JsonTree* choices = root.Member(u"choices");
    if (!choices || !choices->IsArray() || choices->Elements().isEmpty())
        return result;
    const JsonTree* delta = choices->Elements().constFirst().Member(u"delta");
    if (!delta || !delta->IsObject())
        return result;
    for (QStringView name : {u"reasoning_content", u"reasoning", u"thinking"}) {
        if (std::optional<QString> text = StringMember(*delta, name)) {
            result.Reasoning = std::move(text);
            break;
        }
    }
    result.Content = StringMember(*delta, u"content");
    return result;
}

AiVisionService::ClaudeDelta AiVisionService::ExtractClaudeDelta(const JsonTree& root)
{
    if (!root.IsObject())
        throw std::runtime_error("the event is not a JSON object");
    ClaudeDelta result;
    const JsonTree* type = root.Member(u"type");
    if (!type || !type->IsString())
        return result;
    if (type->Text() == u"content_block_delta") {
        const JsonTree* delta = root.Member(u"delta");
        if (!delta || !delta->IsObject())
            return result;
        result.Text = StringMember(*delta, u"text");
        if (!result.Text)
            result.Thinking = StringMember(*delta, u"thinking");
    } else if (type->Text() == u"message_stop") {
        result.Stop = true;
    }
    return result;
}

void AiVisionService::AppendKeyHeaders(Net::HttpRequest& request, AiProtocolType protocol, const QString& apiKey)
{
    const QByteArray key = apiKey.trimmed().toUtf8();
    if (protocol == AiProtocolType::OpenAI) {
        if (!key.isEmpty())
            request.Headers.append({QByteArrayLiteral("Authorization"), "Bearer " + key});
        return;
    }
    if (!key.isEmpty())
        request.Headers.append({QByteArrayLiteral("x-api-key"), key});
    request.Headers.append({QByteArrayLiteral("anthropic-version"), QByteArrayLiteral("2023-06-01")});
}

void AiVisionService::WriteNoThinkingFields(OrderedJsonWriter& writer)
{
    writer.Name(u"reasoning_effort").String(u"low");
    writer.Name(u"enable_thinking").Bool(false);
    writer.Name(u"thinking").BeginObject().Name(u"type").String(u"disabled").EndObject();
    writer.Name(u"chat_template_kwargs").BeginObject().Name(u"enable_thinking").Bool(false).EndObject();
}

QByteArray AiVisionService::BuildOpenAiPayload(const Operation& operation, bool useNoThinking)
{
    const AiVisionRequest& request = operation.Request;
    OrderedJsonWriter writer;
    writer.BeginObject();
    writer.Name(u"model").String(ModelOrDefault(request));
    writer.Name(u"stream").Bool(true);
    writer.Name(u"max_tokens").Int(useNoThinking ? kShortAnswerTokens : kFullAnswerTokens);
    if (useNoThinking)
        WriteNoThinkingFields(writer);
    writer.Name(u"messages").BeginArray().BeginObject();
    writer.Name(u"role").String(u"user");
    writer.Name(u"content").BeginArray();
    writer.BeginObject().Name(u"type").String(u"text").Name(u"text").String(operation.Prompt).EndObject();
    writer.BeginObject().Name(u"type").String(u"image_url").Name(u"image_url").BeginObject();
    const QString url = QStringLiteral("data:") + MediaType(request) + QStringLiteral(";base64,") + request.ImageBase64;
    writer.Name(u"url").String(url);
    writer.EndObject().EndObject();
    writer.EndArray().EndObject().EndArray().EndObject();
    return writer.ToUtf8();
}

QByteArray AiVisionService::BuildOpenAiTextPayload(const Operation& operation, bool useNoThinking)
{
    OrderedJsonWriter writer;
    writer.BeginObject();
    writer.Name(u"model").String(ModelOrDefault(operation.Request));
    writer.Name(u"stream").Bool(true);
    writer.Name(u"max_tokens").Int(useNoThinking ? kShortAnswerTokens : kFullAnswerTokens);
    if (useNoThinking)
        WriteNoThinkingFields(writer);
    writer.Name(u"messages").BeginArray().BeginObject();
    writer.Name(u"role").String(u"user").Name(u"content").String(operation.Prompt);
    writer.EndObject().EndArray().EndObject();
    return writer.ToUtf8();
}

QByteArray AiVisionService::BuildClaudePayload(const Operation& operation)
{
    const AiVisionRequest& request = operation.Request;
    OrderedJsonWriter writer;
    writer.BeginObject();
    writer.Name(u"model").String(ModelOrDefault(request));
    writer.Name(u"max_tokens").Int(kFullAnswerTokens);
    writer.Name(u"stream").Bool(true);
    writer.Name(u"messages").BeginArray().BeginObject();
    writer.Name(u"role").String(u"user");
    writer.Name(u"content").BeginArray();
    writer.BeginObject().Name(u"type").String(u"image").Name(u"source").BeginObject();
    writer.Name(u"type").String(u"base64").Name(u"media_type").String(MediaType(request));
    writer.Name(u"data").String(request.ImageBase64);
    writer.EndObject().EndObject();
    writer.BeginObject().Name(u"type").String(u"text").Name(u"text").String(operation.Prompt).EndObject();
    writer.EndArray().EndObject().EndArray().EndObject();
    return writer.ToUtf8();
}

QByteArray AiVisionService::BuildClaudeTextPayload(const Operation& operation, int maxTokens)
{
    OrderedJsonWriter writer;
    writer.BeginObject();
    writer.Name(u"model").String(ModelOrDefault(operation.Request));
    writer.Name(u"max_tokens").Int(maxTokens);
    writer.Name(u"stream").Bool(true);
    writer.Name(u"messages").BeginArray().BeginObject();
    writer.Name(u"role").String(u"user").Name(u"content").String(operation.Prompt);
    writer.EndObject().EndArray().EndObject();
    return writer.ToUtf8();
}

} // namespace Ostrane::Core
