#include "core/cloudsync/CloudHttp.h"

#include "base/util/JsonTree.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/net/HttpRequestError.h"

#include <QCoroFuture>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace Ostrane::Core::CloudSync {
namespace {

[[noreturn]] void ThrowTooLarge()
{
    throw CloudInvalidDataError("云服务响应超过 20 MB 限制。");
}

// The stream ended without a whole answer.
[[noreturn]] void ThrowUnanswered(const Net::HttpStream& stream, const QString& operation)
{
    switch (stream.Outcome()) {
    case Net::HttpOutcome::Canceled:
    case Net::HttpOutcome::TimedOut:
        throw OperationCanceledError();
    default:
        throw Net::HttpRequestError(operation + QStringLiteral("失败：") + stream.ErrorText(), stream.Status());
    }
}

// Only the Google Drive requests carry a bearer token; the scheme is compared
// as written.
bool CarriesBearer(const Net::HttpHeaders& headers)
{
    for (const auto& [name, value] : headers) {
        if (name.compare(QByteArrayLiteral("Authorization"), Qt::CaseInsensitive) == 0)
            return value.left(value.indexOf(' ')) == QByteArrayLiteral("Bearer");
    }
    return false;
}

QString DecodeStrictly(const QByteArray& body, const QString& operation)
{
    // A leading byte-order mark stays in the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(body);
    if (decoder.hasError())
        throw CloudDecodingError(
            QString(operation + QStringLiteral("返回的内容不是有效的 UTF-8 文本。")).toStdString());
    return text;
}

// error.errors[].reason of a Google answer; none for any other body.
QStringList ErrorReasons(const QString& body)
{
    QStringList reasons;
    try {
        const JsonTree root = JsonTree::Parse(body.toUtf8());
        const JsonTree* error = root.Member(u"error");
        const JsonTree* errors = error ? error->Member(u"errors") : nullptr;
        if (!errors || !errors->IsArray())
            return {};
        for (const JsonTree& entry : errors->Elements()) {
            const JsonTree* reason = entry.Member(u"reason");
            if (reason && reason->IsString())
                reasons.append(reason->Text());
        }
    } catch (const std::runtime_error&) {
        return {};
    }
    return reasons;
}

struct ForbiddenReason
{
    QStringList Matches;
    bool NeedsReconnect;
    QString Reason;
    QString Suffix;
};

const QList<ForbiddenReason>& ForbiddenReasons()
{
    static const QList<ForbiddenReason> table{
        {{QStringLiteral("insufficientPermissions"), QStringLiteral("authError")},
         true,
         QStringLiteral("insufficientPermissions"),
         QStringLiteral("：未授予云盘文件同步权限，请重新登录并在 Google 授权页勾选 Tamrix 的云端文件权限。")},
        {{QStringLiteral("insufficientFilePermissions")},
         false,
         QStringLiteral("insufficientFilePermissions"),
         QStringLiteral("：当前账号无权访问某个同步文件，请检查文件权限。")},
        {{QStringLiteral("rateLimitExceeded"), QStringLiteral("userRateLimitExceeded"),
          QStringLiteral("dailyLimitExceeded"), QStringLiteral("storageQuotaExceeded")},
         false,
         QStringLiteral("quotaExceeded"),
         QStringLiteral("：请求过于频繁或配额不足，请稍后重试。")},
    };
    return table;
}

[[noreturn]] void ThrowFailure(int status, bool bearer, const QString& body, const QString& operation)
{
    bool needsReconnect = status == 401 || status == 403;
    std::optional<QString> reason;
    QString suffix;
    if (status == 403 && bearer) {
        needsReconnect = false;
        const QStringList reasons = ErrorReasons(body);
        for (const ForbiddenReason& row : ForbiddenReasons()) {
            const bool matches = std::any_of(row.Matches.begin(), row.Matches.end(),
                                             [&reasons](const QString& match) { return reasons.contains(match); });
            if (matches) {
                needsReconnect = row.NeedsReconnect;
                reason = row.Reason;
                suffix = row.Suffix;
                break;
            }
        }
    }
    throw CloudTransportException(operation + QStringLiteral("返回 HTTP ") + QString::number(status) + suffix,
                                  needsReconnect, status, reason);
}

} // namespace

struct CloudHttp::Deadline::Timer
{
    QTimer Clock;
};

CloudHttp::Deadline::Deadline(const std::stop_token& caller, std::chrono::milliseconds limit)
    : m_timer(std::make_unique<Timer>())
{
    m_forward = std::make_unique<std::stop_callback<std::function<void()>>>(
        caller, std::function<void()>([this] { m_source.request_stop(); }));
    m_timer->Clock.setSingleShot(true);
    QObject::connect(&m_timer->Clock, &QTimer::timeout, [this] { m_source.request_stop(); });
    m_timer->Clock.start(limit);
}

CloudHttp::Deadline::~Deadline()
{
    m_timer.reset();
    m_forward.reset();
}

Net::HttpClient& CloudHttp::Client()
{
    return Net::HttpClient::Shared();
}

QCoro::Task<QString> CloudHttp::ReadAsync(Net::HttpClient& client, Net::HttpRequest request, std::stop_token cancel,
                                          bool notFoundIsEmpty, QString operation,
                                          std::optional<std::chrono::milliseconds> timeout)
{
    std::function<QCoro::Task<QString>(std::stop_token)> body = [&client, request, operation,
                                                                 notFoundIsEmpty](std::stop_token token) {
        return ReadResponseAsync(client, request, operation, notFoundIsEmpty, std::move(token));
    };
    co_return co_await WithTimeoutAsync<QString>(operation, std::move(body), std::move(cancel), timeout);
}

QCoro::Task<QString> CloudHttp::ReadResponseAsync(Net::HttpClient& client, Net::HttpRequest request, QString operation,
                                                  bool notFoundIsEmpty, std::stop_token cancel)
{
    // Credentials travel in the headers: a redirect is a failure, never
    // followed.
    request.Redirects = Net::HttpRedirects::Never;
    request.Timeout = ClientTimeout;
    request.TimeoutEndsAtHeaders = false;
    // The cap is ours, with our message.
    request.MaxBodyBytes = std::numeric_limits<qint64>::max();
    request.StreamBufferBytes = ReadPieceBytes;
    const bool bearer = CarriesBearer(request.Headers);

    QFuture<std::shared_ptr<Net::HttpStream>> opening = client.OpenStreamAsync(std::move(request), std::move(cancel));
    const std::shared_ptr<Net::HttpStream> stream = co_await opening;
    const int status = stream->Status();
    if (status == 0)
        ThrowUnanswered(*stream, operation);
    if (notFoundIsEmpty && status == 404)
        co_return QString();

    bool lengthKnown = false;
    const qint64 declared = stream->Header(QByteArrayLiteral("Content-Length")).trimmed().toLongLong(&lengthKnown);
    if (lengthKnown && declared > MaxResponseBytes)
        ThrowTooLarge();
    QByteArray body;
    for (;;) {
        QFuture<std::optional<QByteArray>> reading = stream->ReadAsync();
        const std::optional<QByteArray> piece = co_await reading;
        if (!piece)
            break;
        if (body.size() + piece->size() > MaxResponseBytes)
            ThrowTooLarge();
        body.append(*piece);
    }
    if (stream->Outcome() != Net::HttpOutcome::Completed)
        ThrowUnanswered(*stream, operation);

    QString text = DecodeStrictly(body, operation);
    if (status >= 200 && status <= 299)
        co_return text;
    ThrowFailure(status, bearer, text, operation);
}

} // namespace Ostrane::Core::CloudSync
