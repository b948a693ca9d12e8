#pragma once

#include "core/net/HttpClient.h"
#include "core/translation/TranslationResults.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

namespace Ostrane::Core {

// One request to a translation service that takes the user's keys.
struct KeyedServiceRequest
{
    QUrl Url;
    Net::HttpHeaders Headers;
    QByteArray Body;
    // A longer reply is a network failure: a hostile or broken server must
    // not fill the memory.
    qint64 MaxReplyBytes = 4 * 1024 * 1024;
    // Names the operation in the log line of a network failure.
    QString Operation;
};

// What came back from one request.
struct KeyedServiceReply
{
    enum class Outcome
    {
        Body,
        TimedOut,
        Failed,
    };

    Outcome Result = Outcome::Failed;
    // The body as text in the reply's charset, whatever the status.
    QString Body;
    // What went wrong when Failed.
    QString Fault;
    // From sending until the body was read.
    qint64 ElapsedMs = 0;
};

// Posts the requests of one key-based service with its time-out, over the
// shared client or a client of its own. Nothing is retried here.
class KeyedServiceTransport
{
public:
    static constexpr qint64 TextReplyLimit = 4 * 1024 * 1024;
    static constexpr qint64 PictureReplyLimit = 16 * 1024 * 1024;

    // Without a client it makes one of its own.
    KeyedServiceTransport(Net::HttpClient* client, int timeoutMs);
    ~KeyedServiceTransport();
    KeyedServiceTransport(const KeyedServiceTransport&) = delete;
    KeyedServiceTransport& operator=(const KeyedServiceTransport&) = delete;

    int TimeoutMs() const { return m_timeoutMs; }
    // The message of a request that ran out of time.
    QString TimeoutMessage() const;

    // Ends with OperationCanceledError once the caller's token fired.
    QFuture<KeyedServiceReply> PostAsync(KeyedServiceRequest request, std::stop_token cancel) const;

    // A body as far as a message to the user may quote it.
    static QString QuoteBody(const QString& body);
    // A reply as a result: its body through parse; a time-out and a network
    // failure as every keyed service reports them.
    static TextTranslationResult TextResultOf(const KeyedServiceReply& reply, const QString& timeoutMessage,
                                              const std::function<TextTranslationResult(const QString&)>& parse);
    static ImageTranslationResult
    ImageResultOf(const KeyedServiceReply& reply, const QString& timeoutMessage,
                  const std::function<ImageTranslationResult(const QString& body, qint64 elapsedMs)>& parse);
    // The outcome of the check translation of a key.
    static std::pair<bool, QString> ValidationOf(const TextTranslationResult& result);

private:
    std::unique_ptr<Net::HttpClient> m_ownClient;
    Net::HttpClient* m_client = nullptr;
    int m_timeoutMs = 30000;
};

} // namespace Ostrane::Core
