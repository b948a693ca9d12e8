#pragma once

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiConnectionTestResult.h"
#include "core/ai/AiModelItem.h"
#include "core/ai/AiProtocolType.h"
#include "core/ai/AiVisionRequest.h"
#include "core/ai/StopDeadline.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QObject;
class QThread;

namespace Ostrane::Core {

class JsonTree;
class OrderedJsonWriter;

namespace Net {
class HttpClient;
class HttpStream;
struct HttpRequest;
} // namespace Net

// Where a blank base address points, per protocol.
struct AiDefaultBaseUrls
{
    QString ChatCompletions = AiApiConfig::DefaultBaseUrl();
    QString Messages = QStringLiteral("https://api.anthropic.com/v1");
};

// The AI chat client: one question, with or without a picture, to a
// chat-completions or messages provider, the answer streamed back piece by
// piece with the model's reasoning apart. Failures come as errors with the
// message to show: Platform::TimeoutError when the time ran out,
// OperationCanceledError when the caller stopped, Net::HttpRequestError for a
// refused or broken exchange, std::invalid_argument for a bad request. The
// callbacks run on the service's network thread, one at a time, in stream
// order, never on the caller's thread.
class AiVisionService
{
public:
    using TextCallback = std::function<void(const QString&)>;
    // A wait that ends early, with OperationCanceledError, when the token fires.
    using Delay = StopDeadline::Delay;

    // The shared client's limit for the response headers; a chat request
    // waits at least its own time-out.
    static constexpr std::chrono::seconds HeaderTimeout{120};
    static constexpr int MinTimeoutSeconds = 1;
    static constexpr int MaxTimeoutSeconds = 3600;

    struct Options
    {
        AiDefaultBaseUrls Defaults;
        // Empty: real timers.
        Delay Wait;
        // Null: the process's shared client.
        Net::HttpClient* Client = nullptr;
    };

    struct OpenAiDelta
    {
        std::optional<QString> Content;
        std::optional<QString> Reasoning;
    };

    struct ClaudeDelta
    {
        std::optional<QString> Text;
        std::optional<QString> Thinking;
        bool Stop = false;
    };

    AiVisionService();
    explicit AiVisionService(Options options);
    ~AiVisionService();
    AiVisionService(const AiVisionService&) = delete;
    AiVisionService& operator=(const AiVisionService&) = delete;

    // The one client of the process, made on first use.
    static AiVisionService& Instance();

    // The answer about the request's picture. A request must be given and
    // carry a picture; onContent must be given, onThinking may be empty.
    QCoro::Task<void> AnalyzeImageStreamAsync(std::optional<AiVisionRequest> request, TextCallback onContent,
                                              TextCallback onThinking, std::stop_token cancellationToken,
                                              bool disableThinking);
    // The answer to the request's text; its picture is ignored.
    QCoro::Task<void> AnalyzeTextStreamAsync(std::optional<AiVisionRequest> request, TextCallback onContent,
                                             std::stop_token cancellationToken);
    QCoro::Task<void> AnalyzeTextStreamAsync(std::optional<AiVisionRequest> request, TextCallback onContent,
                                             TextCallback onThinking, std::stop_token cancellationToken);
    QCoro::Task<void> AnalyzeTextStreamAsync(std::optional<AiVisionRequest> request, TextCallback onContent,
                                             TextCallback onThinking, std::stop_token cancellationToken,
                                             bool disableThinking);

    // One GET of the provider's model list: whether address and key work,
    // how long the answer took and the models, sorted. Never throws: every
    // failure, the caller's cancel too, comes back unsuccessful. Completes on
    // the caller's thread.
    QCoro::Task<AiConnectionTestResult> TestConnectionAndFetchModelsAsync(AiProtocolType protocol, QString baseUrl,
                                                                          QString apiKey,
                                                                          std::stop_token cancellationToken);
    // The models of a list reply, sorted; what was read before a fault.
    static QList<AiModelItem> ParseOpenAiModels(const QString& body);
    static QList<AiModelItem> ParseClaudeModels(const QString& body);
    // Natural order of model ids: digit runs by value, letters without case;
    // an absent id comes first. Negative, zero or positive.
    static int NaturalModelCompare(std::optional<QStringView> a, std::optional<QStringView> b);
    // A new list of the messages protocol's standard models, for providers
    // that list none.
    static QList<AiModelItem> GetDefaultClaudeModels();

    // The address the endpoint paths are appended to.
    static QString NormalizeBaseUrl(const QString& address, AiProtocolType protocol,
                                    const AiDefaultBaseUrls& defaults = AiDefaultBaseUrls());
    // The error text to show for a failed reply's body.
    static QString ExtractErrorMessage(const QString& body);

    // The pieces of one parsed event; throw std::runtime_error when the root
    // is not an object.
    static OpenAiDelta ExtractOpenAiDelta(const JsonTree& root);
    static ClaudeDelta ExtractClaudeDelta(const JsonTree& root);

    // Whether that endpoint key still gets the no-thinking fields; none
    // before its first request that asked for them.
    std::optional<bool> NoThinkingAcceptance(const QString& key) const;

    // What one operation in flight needs; kept alive by it.
    struct Operation;

private:
    QCoro::Task<void> Start(std::shared_ptr<Operation> operation);
    QCoro::Task<void> Execute(std::shared_ptr<Operation> operation);
    QCoro::Task<void> StreamOpenAiAsync(std::shared_ptr<Operation> operation);
    QCoro::Task<void> StreamClaudeAsync(std::shared_ptr<Operation> operation);
    // Completes at the response headers; throws when none came.
    QCoro::Task<std::shared_ptr<Net::HttpStream>> SendOnceAsync(std::shared_ptr<Operation> operation, QString endpoint,
                                                                QByteArray payload);
    static QCoro::Task<void> ReadEventsAsync(std::shared_ptr<Operation> operation,
                                             std::shared_ptr<Net::HttpStream> stream);

    // Bearer authorisation, or the messages protocol's key and version headers.
    static void AppendKeyHeaders(Net::HttpRequest& request, AiProtocolType protocol, const QString& apiKey);
    static QByteArray BuildOpenAiPayload(const Operation& operation, bool useNoThinking);
    static QByteArray BuildOpenAiTextPayload(const Operation& operation, bool useNoThinking);
    static QByteArray BuildClaudePayload(const Operation& operation);
    static QByteArray BuildClaudeTextPayload(const Operation& operation, int maxTokens);
    static void WriteNoThinkingFields(OrderedJsonWriter& writer);

    // Looks the key up, adding it as accepted when missing.
    bool AcceptsNoThinking(const QString& key);
    void RefuseNoThinking(const QString& key);

    Options m_options;
    Net::HttpClient& m_client;
    std::unique_ptr<QThread> m_thread;
    // Lives on m_thread; the operations run there.
    QObject* m_context = nullptr;

    mutable QMutex m_acceptanceMutex;
    // Whether an endpoint and model accept the no-thinking fields; never saved.
    QHash<QString, bool> m_noThinkingAcceptance;
};

} // namespace Ostrane::Core
