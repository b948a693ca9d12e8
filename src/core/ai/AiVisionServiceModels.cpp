#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "core/ai/AiVisionService.h"
#include "core/ai/StopDeadline.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"
#include "platform/native/TimeoutError.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>

namespace Ostrane::Core {

namespace {

// The exchange as an error when no answer came; a stop the caller did not ask
// for is the time limit.
void ThrowIfUnanswered(const Net::HttpResponse& response, const std::stop_token& caller)
{
    if (caller.stop_requested())
        throw OperationCanceledError();
    if (response.Outcome == Net::HttpOutcome::Canceled || response.Outcome == Net::HttpOutcome::TimedOut) {
        throw Platform::TimeoutError(QStringLiteral("请求超时 (") +
                                     QString::number(AiVisionService::HeaderTimeout.count()) + QStringLiteral(" 秒)"));
    }
    if (response.Outcome != Net::HttpOutcome::Completed)
        throw Net::HttpRequestError(response.ErrorText, response.Status);
}

QString ReasonOf(const Net::HttpResponse& response)
{
    return response.ReasonPhrase.isEmpty() ? Net::StandardReasonPhrase(response.Status) : response.ReasonPhrase;
}

enum class ModelListShape
{
    // "owned_by" beside each id.
    ChatCompletions,
    // "display_name" beside each id.
    Messages,
};

// Appends the models of a list reply to items; throws at the first entry
// that does not read, keeping those before it.
void ReadModels(const QString& body, ModelListShape shape, QList<AiModelItem>& items)
{
    const JsonTree root = JsonTree::Parse(body.toUtf8());
    if (!root.IsObject())
        throw JsonKindError("the model list is not a JSON object");
    const JsonTree* data = root.Member(u"data");
    if (!data || !data->IsArray())
        return;
    for (const JsonTree& entry : data->Elements()) {
        if (!entry.IsObject())
            throw JsonKindError("a model entry is not a JSON object");
        const std::optional<QString> id = entry.StringMemberOrNull(u"id");
        if (!id || id->isEmpty())
            continue;
        AiModelItem item;
        item.Id = *id;
        if (shape == ModelListShape::ChatCompletions) {
            item.DisplayName = *id;
            item.OwnedBy = entry.StringMemberOrNull(u"owned_by").value_or(QStringLiteral(""));
        } else {
            item.DisplayName = entry.StringMemberOrNull(u"display_name").value_or(*id);
        }
        items.append(std::move(item));
    }
}

void SortModels(QList<AiModelItem>& items)
{
    // Stable: a hostile list cannot break the sort whatever the order says.
    std::stable_sort(items.begin(), items.end(), [](const AiModelItem& a, const AiModelItem& b) {
        return AiVisionService::NaturalModelCompare(a.Id, b.Id) < 0;
    });
}

// Where the run of digits that starts at from ends.
qsizetype DigitRunEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && text[from].isDigit())
        ++from;
    return from;
}

// A run of digits without its leading zeros, at least its last digit.
QStringView SignificantDigits(QStringView run)
{
    qsizetype start = 0;
    while (start < run.size() - 1 && run[start] == u'0')
        ++start;
    return run.sliced(start);
}

AiModelItem Model(const QString& id, const QString& displayName)
{
    AiModelItem item;
    item.Id = id;
    item.DisplayName = displayName;
    return item;
}

} // namespace

QCoro::Task<AiConnectionTestResult>
AiVisionService::TestConnectionAndFetchModelsAsync(AiProtocolType protocol, QString baseUrl, QString apiKey,
                                                   std::stop_token cancellationToken)
{
    QElapsedTimer watch;
    watch.start();
    // Any value but chat completions speaks the messages protocol.
    const bool messages = protocol != AiProtocolType::OpenAI;
    const AiProtocolType wire = messages ? AiProtocolType::Anthropic : AiProtocolType::OpenAI;
    const QString base = NormalizeBaseUrl(baseUrl, wire, m_options.Defaults);
    AiConnectionTestResult result;
    AppLogger::Info(QStringLiteral("[AiVision] TestConnection started: Protocol=") + ToString(protocol) +
                    QStringLiteral(", BaseUrl='") + base + QStringLiteral("', KeyConfigured=") +
                    (apiKey.trimmed().isEmpty() ? QStringLiteral("False") : QStringLiteral("True")));

    Net::HttpRequest request;
    request.Url = QUrl(base + QStringLiteral("/models"));
    AppendKeyHeaders(request, wire, apiKey);
    // The shared client's limit; the deadline below ends the exchange first.
    request.Timeout = HeaderTimeout * 2;
    const QString name = messages ? QStringLiteral("Claude") : QStringLiteral("OpenAI");
    try {
        Net::HttpResponse response;
        {
            std::stop_source stop;
            const std::stop_callback linkCaller(cancellationToken, [&stop] { stop.request_stop(); });
            const StopDeadline limit(m_options.Wait, HeaderTimeout, stop);
            response = co_await m_client.SendAsync(std::move(request), stop.get_token());
        }
        result.LatencyMs = watch.elapsed();
        ThrowIfUnanswered(response, cancellationToken);
        const QString body = QString::fromUtf8(response.Body);
        const QString latency = QString::number(result.LatencyMs);
        const int status = response.Status;
        if (Net::IsSuccessStatus(status)) {
            result.Models = messages ? ParseClaudeModels(body) : ParseOpenAiModels(body);
            if (messages && result.Models.isEmpty())
                result.Models = GetDefaultClaudeModels();
            result.IsSuccess = true;
            const QString count = QString::number(result.Models.size());
            result.Message = QStringLiteral("连接成功 (耗时 ") + latency + QStringLiteral("ms)，获取到 ") + count +
                             QStringLiteral(" 个模型");
            AppLogger::Info(QStringLiteral("[AiVision] TestConnection ") + name +
                            QStringLiteral(" succeeded: Latency=") + latency + QStringLiteral("ms, ModelsCount=") +
                            count);
        } else if (messages && status == 404) {
            // Reachable, only without a model list.
            result.IsSuccess = true;
            result.Models = GetDefaultClaudeModels();
            result.Message = QStringLiteral("服务在线 (耗时 ") + latency +
                             QStringLiteral("ms，上游未开放 models 列表接口，已加载标准模型)");
            AppLogger::Info(QStringLiteral("[AiVision] TestConnection Claude 404 (endpoint unexposed, loaded "
                                           "defaults): Latency=") +
                            latency + QStringLiteral("ms"));
        } else {
            const QString code = QString::number(status);
            result.Message = QStringLiteral("HTTP ") + code + QStringLiteral(" ") + ReasonOf(response) +
                             QStringLiteral(": ") + ExtractErrorMessage(body);
            AppLogger::Warn(QStringLiteral("[AiVision] TestConnection ") + name + QStringLiteral(" failed: HTTP ") +
                            code + QStringLiteral(", 错误码=") + code);
        }
    } catch (const std::exception& error) {
        result.LatencyMs = watch.elapsed();
        result.IsSuccess = false;
        result.Message = QStringLiteral("连接失败: ") + QString::fromUtf8(error.what());
        AppLogger::Error(QStringLiteral("[AiVision] TestConnection exception: ") + ExceptionTypeName(error), error);
    }
    co_return result;
}

QList<AiModelItem> AiVisionService::ParseOpenAiModels(const QString& body)
{
    QList<AiModelItem> items;
    try {
        ReadModels(body, ModelListShape::ChatCompletions, items);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("ParseOpenAiModels failed: ") + ExceptionTypeName(error));
    }
    if (items.size() > 1)
        SortModels(items);
    return items;
}

QList<AiModelItem> AiVisionService::ParseClaudeModels(const QString& body)
{
    QList<AiModelItem> items;
    try {
        ReadModels(body, ModelListShape::Messages, items);
    } catch (const std::exception&) {
        // The caller falls back to the standard models.
    }
    if (items.size() > 1)
        SortModels(items);
    return items;
}

int AiVisionService::NaturalModelCompare(std::optional<QStringView> a, std::optional<QStringView> b)
{
    if (!a && !b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    const QStringView left = *a;
    const QStringView right = *b;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (left[i].isDigit() && right[j].isDigit()) {
            const qsizetype leftEnd = DigitRunEnd(left, i);
            const qsizetype rightEnd = DigitRunEnd(right, j);
            const QStringView leftRun = SignificantDigits(left.sliced(i, leftEnd - i));
            const QStringView rightRun = SignificantDigits(right.sliced(j, rightEnd - j));
            if (leftRun.size() != rightRun.size())
                return leftRun.size() < rightRun.size() ? -1 : 1;
            for (qsizetype k = 0; k < leftRun.size(); ++k) {
                if (leftRun[k] != rightRun[k])
                    return leftRun[k].unicode() < rightRun[k].unicode() ? -1 : 1;
            }
            i = leftEnd;
            j = rightEnd;
            continue;
        }
        const char16_t leftChar = left[i].toLower().unicode();
        const char16_t rightChar = right[j].toLower().unicode();
        if (leftChar != rightChar)
            return int(leftChar) - int(rightChar);
        ++i;
        ++j;
    }
    const qsizetype leftRest = left.size() - i;
    const qsizetype rightRest = right.size() - j;
    if (leftRest == rightRest)
        return 0;
    return leftRest < rightRest ? -1 : 1;
}

QList<AiModelItem> AiVisionService::GetDefaultClaudeModels()
{
    return {
        Model(QStringLiteral("claude-3-5-sonnet-20241022"), QStringLiteral("claude-3-5-sonnet-20241022 (推荐)")),
        Model(QStringLiteral("claude-3-5-haiku-20241022"), QStringLiteral("claude-3-5-haiku-20241022 (极速)")),
        Model(QStringLiteral("claude-3-opus-20240229"), QStringLiteral("claude-3-opus-20240229")),
        Model(QStringLiteral("claude-3-sonnet-20240229"), QStringLiteral("claude-3-sonnet-20240229")),
    };
}

} // namespace Ostrane::Core
