#include "core/translation/providers/KeyedServiceTransport.h"

#include "base/logging/AppLogger.h"
#include "base/util/OperationCanceledError.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QStringDecoder>

#include <stdexcept>

namespace Ostrane::Core {

namespace {

constexpr qsizetype QuotedBodyChars = 200;

QByteArray CharsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray parameter = part.trimmed();
        if (parameter.toLower().startsWith("charset="))
            return parameter.mid(8).trimmed().replace('"', QByteArray());
    }
    return {};
}

QString DecodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = CharsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QString TooLargeFault(qint64 limit)
{
    return QStringLiteral("响应过大（超过 %1 MiB）").arg(limit / (1024 * 1024));
}

} // namespace

KeyedServiceTransport::KeyedServiceTransport(Net::HttpClient* client, int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
    if (!client) {
        m_ownClient = std::make_unique<Net::HttpClient>();
        client = m_ownClient.get();
    }
    m_client = client;
}

KeyedServiceTransport::~KeyedServiceTransport() = default;

QString KeyedServiceTransport::TimeoutMessage() const
{
    return QStringLiteral("翻译请求超时（") + QString::number(m_timeoutMs / 1000) +
           QStringLiteral(" 秒），请检查网络后重试");
}

QFuture<KeyedServiceReply> KeyedServiceTransport::PostAsync(KeyedServiceRequest request, std::stop_token cancel) const
{
    Net::HttpRequest http;
    http.Method = QByteArrayLiteral("POST");
    http.Url = request.Url;
    http.Headers = std::move(request.Headers);
    http.Body = std::move(request.Body);
    http.Timeout = std::chrono::milliseconds(m_timeoutMs);
    http.MaxBodyBytes = request.MaxReplyBytes;
    QElapsedTimer watch;
    watch.start();
    // Decoding and parsing stay off the network thread.
    return m_client->SendAsync(std::move(http), cancel)
        .then(QtFuture::Launch::Async, [cancel, watch, limit = request.MaxReplyBytes,
                                        operation = request.Operation](const Net::HttpResponse& response) {
            KeyedServiceReply reply;
            reply.ElapsedMs = watch.elapsed();
            if (cancel.stop_requested())
                throw OperationCanceledError();
            switch (response.Outcome) {
            case Net::HttpOutcome::Completed:
                reply.Result = KeyedServiceReply::Outcome::Body;
                reply.Body = DecodeBody(response.Body, response.Header(QByteArrayLiteral("Content-Type")));
                return reply;
            case Net::HttpOutcome::TimedOut:
                reply.Result = KeyedServiceReply::Outcome::TimedOut;
                return reply;
            case Net::HttpOutcome::BodyTooLarge:
                reply.Fault = TooLargeFault(limit);
                break;
            case Net::HttpOutcome::Canceled:
            case Net::HttpOutcome::NetworkError:
                reply.Fault = response.ErrorText.isEmpty() ? ToString(response.Outcome) : response.ErrorText;
                break;
            }
            AppLogger::Error(operation + QStringLiteral(" 异常"), std::runtime_error(reply.Fault.toStdString()));
            return reply;
        });
}

QString KeyedServiceTransport::QuoteBody(const QString& body)
{
    if (body.size() <= QuotedBodyChars)
        return body;
    qsizetype length = QuotedBodyChars;
    // Never half a surrogate pair.
    if (body.at(length - 1).isHighSurrogate())
        --length;
    return body.left(length) + QStringLiteral("…");
}

std::pair<bool, QString> KeyedServiceTransport::ValidationOf(const TextTranslationResult& result)
{
    if (result.Success)
        return {true, QString()};
    return {false, result.ErrorMessage.isNull() ? QStringLiteral("未知错误") : result.ErrorMessage};
}

TextTranslationResult
KeyedServiceTransport::TextResultOf(const KeyedServiceReply& reply, const QString& timeoutMessage,
                                    const std::function<TextTranslationResult(const QString&)>& parse)
{
    switch (reply.Result) {
    case KeyedServiceReply::Outcome::Body:
        return parse(reply.Body);
    case KeyedServiceReply::Outcome::TimedOut:
        return TextTranslationResult::Fail(QStringLiteral("TIMEOUT"), timeoutMessage);
    case KeyedServiceReply::Outcome::Failed:
        break;
    }
    return TextTranslationResult::Fail(QStringLiteral("NETWORK"), QStringLiteral("网络请求失败: ") + reply.Fault);
}

ImageTranslationResult KeyedServiceTransport::ImageResultOf(
    const KeyedServiceReply& reply, const QString& timeoutMessage,
    const std::function<ImageTranslationResult(const QString& body, qint64 elapsedMs)>& parse)
{
    switch (reply.Result) {
    case KeyedServiceReply::Outcome::Body:
        return parse(reply.Body, reply.ElapsedMs);
    case KeyedServiceReply::Outcome::TimedOut:
        return ImageTranslationResult::Fail(ImageTranslationFailure::Timeout, timeoutMessage, reply.ElapsedMs);
    case KeyedServiceReply::Outcome::Failed:
        break;
    }
    return ImageTranslationResult::Fail(ImageTranslationFailure::Network, reply.Fault, reply.ElapsedMs);
}

} // namespace Ostrane::Core
