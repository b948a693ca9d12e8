#include "core/net/HttpClient.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <deque>
#include <functional>

namespace Ostrane::Core::Net {

namespace {

// A redirect answer that the access manager follows or refuses itself; with
// redirects off it is an answer like any other.
bool IsRedirect(QNetworkReply* reply, HttpRedirects redirects)
{
    return redirects != HttpRedirects::Never && reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

HttpHeaders HeadersOf(QNetworkReply* reply)
{
    HttpHeaders headers;
    for (const QNetworkReply::RawHeaderPair& pair : reply->rawHeaderPairs())
        headers.append({pair.first, pair.second});
    return headers;
}

QString ReasonPhraseOf(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
}

QByteArray FindHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

// The state of one request, shared by the caller's side and the network thread.
class HttpExchange
{
public:
    enum class Mode
    {
        Whole,
        Stream,
    };

    explicit HttpExchange(HttpRequest request, Mode mode)
        : Request(std::move(request))
        , ExchangeMode(mode)
    {}

    // An exchange dropped before it ran (its client stopped first) still
    // answers: a caller awaiting the future reads a failure, never a
    // bare cancellation without a result.
    ~HttpExchange()
    {
        if (ExchangeMode == Mode::Whole && !Whole.future().isFinished()) {
            HttpResponse dropped;
            dropped.Outcome = HttpOutcome::NetworkError;
            dropped.ErrorText = StoppedText();
            Whole.addResult(dropped);
            Whole.finish();
        } else if (ExchangeMode == Mode::Stream && !OpenedDone) {
            Opened.addResult(EndedStream(Request, StoppedText()));
            Opened.finish();
        }
    }

    // A stream that failed before it opened: it has ended, with the error.
    static std::shared_ptr<HttpStream> EndedStream(HttpRequest request, const QString& errorText)
    {
        auto ended = std::make_shared<HttpExchange>(std::move(request), Mode::Stream);
        ended->Response.Outcome = HttpOutcome::NetworkError;
        ended->Response.ErrorText = errorText;
        ended->Ended = true;
        ended->OpenedDone = true;
        return std::make_shared<HttpStream>(std::move(ended));
    }

    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    static QString StoppedText() { return QStringLiteral("网络线程已停止，请求未完成"); }

    const HttpRequest Request;
    const Mode ExchangeMode;

    // Network thread only.
    QPointer<QNetworkReply> Reply;
    QPointer<QTimer> Deadline;
    QPointer<QTimer> Idle;
    std::optional<HttpOutcome> AbortReason;
    QString AbortText;
    bool AbortRequested = false;
    qint64 Received = 0;
    std::unique_ptr<std::stop_callback<std::function<void()>>> StopCallback;

    QPromise<HttpResponse> Whole;
    QPromise<std::shared_ptr<HttpStream>> Opened;
    bool OpenedDone = false;

    // Guarded by Mutex: what the stream's reader sees.
    mutable QMutex Mutex;
    HttpResponse Response;
    std::deque<QByteArray> Chunks;
    qint64 QueuedBytes = 0;
    std::shared_ptr<QPromise<std::optional<QByteArray>>> PendingRead;
    bool Ended = false;
    // Set once before the request starts; safe from any thread.
    std::function<void(HttpOutcome)> RequestAbort;
    // Asks the network thread to read on for a waiting reader.
    std::function<void()> RequestPump;
};

QString ToString(HttpOutcome outcome)
{
    switch (outcome) {
    case HttpOutcome::Completed:
        return QStringLiteral("Completed");
    case HttpOutcome::TimedOut:
        return QStringLiteral("TimedOut");
    case HttpOutcome::Canceled:
        return QStringLiteral("Canceled");
    case HttpOutcome::NetworkError:
        return QStringLiteral("NetworkError");
    case HttpOutcome::BodyTooLarge:
        return QStringLiteral("BodyTooLarge");
    }
    return QString::number(static_cast<int>(outcome));
}

QString StandardReasonPhrase(int status)
{
    struct Phrase
    {
        int Status;
        const char* Text;
    };
    static constexpr Phrase kPhrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {103, "Early Hints"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Too Early"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    };
    for (const Phrase& phrase : kPhrases) {
        if (phrase.Status == status)
            return QString::fromLatin1(phrase.Text);
    }
    return QStringLiteral("");
}

QByteArray HttpResponse::Header(const QByteArray& name) const
{
    return FindHeader(Headers, name);
}

HttpStream::HttpStream(std::shared_ptr<HttpExchange> exchange)
    : m_exchange(std::move(exchange))
{}

HttpStream::~HttpStream()
{
    bool ended = false;
    {
        QMutexLocker lock(&m_exchange->Mutex);
        ended = m_exchange->Ended;
    }
    if (!ended && m_exchange->RequestAbort)
        m_exchange->RequestAbort(HttpOutcome::Canceled);
}

int HttpStream::Status() const
{
    QMutexLocker lock(&m_exchange->Mutex);
    return m_exchange->Response.Status;
}

HttpHeaders HttpStream::Headers() const
{
    QMutexLocker lock(&m_exchange->Mutex);
    return m_exchange->Response.Headers;
}

QByteArray HttpStream::Header(const QByteArray& name) const
{
    QMutexLocker lock(&m_exchange->Mutex);
    return m_exchange->Response.Header(name);
}

QFuture<std::optional<QByteArray>> HttpStream::ReadAsync()
{
    QMutexLocker lock(&m_exchange->Mutex);
    if (!m_exchange->Chunks.empty()) {
        QByteArray chunk = std::move(m_exchange->Chunks.front());
        m_exchange->Chunks.pop_front();
        m_exchange->QueuedBytes -= chunk.size();
        return QtFuture::makeReadyFuture(std::optional<QByteArray>(std::move(chunk)));
    }
    if (m_exchange->Ended)
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    promise->start();
    m_exchange->PendingRead = promise;
    QFuture<std::optional<QByteArray>> future = promise->future();
    lock.unlock();
    // The connection may hold body that a full buffer left unread.
    if (m_exchange->Request.StreamBufferBytes > 0 && m_exchange->RequestPump)
        m_exchange->RequestPump();
    return future;
}

HttpOutcome HttpStream::Outcome() const
{
    QMutexLocker lock(&m_exchange->Mutex);
    if (!m_exchange->Ended)
        return HttpOutcome::NetworkError;
    return m_exchange->Response.Outcome;
}

QString HttpStream::ErrorText() const
{
    QMutexLocker lock(&m_exchange->Mutex);
    return m_exchange->Response.ErrorText;
}

namespace {

// Network-thread side of one exchange.
class ExchangeDriver
{
public:
    static void Run(QNetworkAccessManager* manager, const std::shared_ptr<HttpExchange>& exchange,
                    const QList<QSslCertificate>& extraAuthorities)
    {
        if (exchange->AbortRequested) {
            Finish(exchange, *exchange->AbortReason, QStringLiteral("请求在发出前已终止"));
            return;
        }
        const HttpRequest& request = exchange->Request;
        QNetworkRequest networkRequest(request.Url);
        for (const auto& [name, value] : request.Headers)
            networkRequest.setRawHeader(name, value);
        if (!extraAuthorities.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities);
            networkRequest.setSslConfiguration(tls);
        }
        if (request.Redirects == HttpRedirects::SecureOnly) {
            networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                        QNetworkRequest::UserVerifiedRedirectPolicy);
        } else if (request.Redirects == HttpRedirects::Never) {
            networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                        QNetworkRequest::ManualRedirectPolicy);
        } else {
            // Credentials travel in headers: never carry them to another origin.
            networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                        QNetworkRequest::SameOriginRedirectPolicy);
        }
        QNetworkReply* reply = manager->sendCustomRequest(networkRequest, request.Method, request.Body);
        exchange->Reply = reply;
        if (request.StreamBufferBytes > 0 && exchange->ExchangeMode == HttpExchange::Mode::Stream)
            reply->setReadBufferSize(request.StreamBufferBytes);
        if (request.Redirects == HttpRedirects::SecureOnly) {
            QObject::connect(reply, &QNetworkReply::redirected, reply, [exchange, reply](const QUrl& target) {
                const bool secure = target.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
                const bool loopback = target.scheme().compare(u"http", Qt::CaseInsensitive) == 0 &&
                                      HttpClient::IsLoopbackHost(target) &&
                                      exchange->Request.Url.scheme().compare(u"http", Qt::CaseInsensitive) == 0;
                if (secure || loopback) {
                    emit reply->redirectAllowed();
                    return;
                }
                exchange->AbortText = QStringLiteral("拒绝不安全的重定向：") + target.toDisplayString();
                Abort(exchange, HttpOutcome::NetworkError);
            });
        }

        // Idle time-outs would never fire on a stream that keeps sending.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [exchange] { Abort(exchange, HttpOutcome::TimedOut); });
        deadline->start(request.Timeout);
        exchange->Deadline = deadline;
        if (request.IdleTimeout.count() > 0) {
            auto* idle = new QTimer(reply);
            idle->setSingleShot(true);
            QObject::connect(idle, &QTimer::timeout, reply, [exchange] { Abort(exchange, HttpOutcome::TimedOut); });
            exchange->Idle = idle;
        }

        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [exchange] { OnHeaders(exchange); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [exchange] { OnData(exchange); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [exchange] { OnFinished(exchange); });
    }

    // A reader waits and the buffer held body back.
    static void Pump(const std::shared_ptr<HttpExchange>& exchange)
    {
        if (exchange->Reply && exchange->Reply->bytesAvailable() > 0)
            OnData(exchange);
    }

    static void Abort(const std::shared_ptr<HttpExchange>& exchange, HttpOutcome reason)
    {
        if (exchange->AbortReason)
            return;
        exchange->AbortReason = reason;
        exchange->AbortRequested = true;
        if (exchange->Reply)
            exchange->Reply->abort();
    }

private:
    static void OnHeaders(const std::shared_ptr<HttpExchange>& exchange)
    {
        QNetworkReply* reply = exchange->Reply;
        if (!reply || IsRedirect(reply, exchange->Request.Redirects))
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > exchange->Request.MaxBodyBytes) {
            Abort(exchange, HttpOutcome::BodyTooLarge);
            return;
        }
        {
            QMutexLocker lock(&exchange->Mutex);
            exchange->Response.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            exchange->Response.ReasonPhrase = ReasonPhraseOf(reply);
            exchange->Response.Headers = HeadersOf(reply);
        }
        if (exchange->Request.TimeoutEndsAtHeaders && exchange->Deadline)
            exchange->Deadline->stop();
        if (exchange->Idle)
            exchange->Idle->start(exchange->Request.IdleTimeout);
        if (exchange->ExchangeMode == HttpExchange::Mode::Stream && !exchange->OpenedDone) {
            exchange->OpenedDone = true;
            exchange->Opened.addResult(std::make_shared<HttpStream>(exchange));
            exchange->Opened.finish();
        }
    }

    static void OnData(const std::shared_ptr<HttpExchange>& exchange, bool toTheEnd = false)
    {
        QNetworkReply* reply = exchange->Reply;
        if (!reply || exchange->AbortReason)
            return;
        if (exchange->Idle && !IsRedirect(reply, exchange->Request.Redirects))
            exchange->Idle->start(exchange->Request.IdleTimeout);
        const qint64 limit = exchange->Request.StreamBufferBytes;
        if (limit > 0 && exchange->ExchangeMode == HttpExchange::Mode::Stream && !toTheEnd) {
            // Leave the rest in the connection until the reader catches up.
            QMutexLocker lock(&exchange->Mutex);
            if (!exchange->PendingRead && exchange->QueuedBytes >= limit)
                return;
        }
        // A bounded stream hands over pieces of at most its buffer size.
        QByteArray data = limit > 0 && exchange->ExchangeMode == HttpExchange::Mode::Stream && !toTheEnd
                              ? reply->read(limit)
                              : reply->readAll();
        if (data.isEmpty())
            return;
        exchange->Received += data.size();
        if (exchange->Received > exchange->Request.MaxBodyBytes) {
            Abort(exchange, HttpOutcome::BodyTooLarge);
            return;
        }
        std::shared_ptr<QPromise<std::optional<QByteArray>>> reader;
        {
            QMutexLocker lock(&exchange->Mutex);
            if (exchange->ExchangeMode == HttpExchange::Mode::Whole) {
                exchange->Response.Body.append(data);
                return;
            }
            if (exchange->PendingRead) {
                reader = std::exchange(exchange->PendingRead, nullptr);
                if (limit > 0 && data.size() > limit) {
                    for (qsizetype at = limit; at < data.size(); at += limit)
                        exchange->Chunks.push_back(data.mid(at, limit));
                    exchange->QueuedBytes += data.size() - limit;
                    data.truncate(limit);
                }
            } else if (limit > 0 && data.size() > limit) {
                for (qsizetype at = 0; at < data.size(); at += limit)
                    exchange->Chunks.push_back(data.mid(at, limit));
                exchange->QueuedBytes += data.size();
                data.clear();
            } else {
                exchange->QueuedBytes += data.size();
                exchange->Chunks.push_back(std::move(data));
            }
        }
        if (reader) {
            reader->addResult(std::optional<QByteArray>(std::move(data)));
            reader->finish();
        }
    }

    static void OnFinished(const std::shared_ptr<HttpExchange>& exchange)
    {
        QNetworkReply* reply = exchange->Reply;
        if (!reply)
            return;
        // Only the client's stop aborts a reply without a reason.
        const bool stopped = !exchange->AbortReason && reply->error() == QNetworkReply::OperationCanceledError;
        if (!exchange->AbortReason && !stopped)
            OnData(exchange, true);
        HttpOutcome outcome = HttpOutcome::Completed;
        QString errorText;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (exchange->AbortReason) {
            outcome = *exchange->AbortReason;
            errorText = exchange->AbortText;
        } else if (stopped) {
            outcome = HttpOutcome::NetworkError;
            errorText = HttpExchange::StoppedText();
        } else if (reply->error() != QNetworkReply::NoError &&
                   (status <= 0 || reply->error() < QNetworkReply::ContentAccessDenied ||
                    IsRedirect(reply, exchange->Request.Redirects))) {
            // Error codes from ContentAccessDenied on stand for an HTTP status
            // the server did send; below it nothing usable arrived.
            outcome = HttpOutcome::NetworkError;
            errorText = reply->errorString();
        }
        if (outcome == HttpOutcome::Completed) {
            QMutexLocker lock(&exchange->Mutex);
            exchange->Response.Status = status;
            exchange->Response.ReasonPhrase = ReasonPhraseOf(reply);
            exchange->Response.Headers = HeadersOf(reply);
        }
        reply->deleteLater();
        exchange->Reply = nullptr;
        Finish(exchange, outcome, errorText);
    }

    static void Finish(const std::shared_ptr<HttpExchange>& exchange, HttpOutcome outcome, const QString& errorText)
    {
        std::shared_ptr<QPromise<std::optional<QByteArray>>> reader;
        HttpResponse response;
        {
            QMutexLocker lock(&exchange->Mutex);
            exchange->Response.Outcome = outcome;
            if (errorText.isEmpty() && outcome != HttpOutcome::Completed)
                exchange->Response.ErrorText = ToString(outcome);
            else
                exchange->Response.ErrorText = errorText;
            if (outcome != HttpOutcome::Completed)
                exchange->Response.Body.clear();
            exchange->Ended = true;
            reader = std::exchange(exchange->PendingRead, nullptr);
            response = exchange->Response;
        }
        if (exchange->ExchangeMode == HttpExchange::Mode::Whole) {
            exchange->Whole.addResult(response);
            exchange->Whole.finish();
        } else if (!exchange->OpenedDone) {
            exchange->OpenedDone = true;
            exchange->Opened.addResult(std::make_shared<HttpStream>(exchange));
            exchange->Opened.finish();
        }
        if (reader) {
            reader->addResult(std::optional<QByteArray>());
            reader->finish();
        }
    }
};

} // namespace

HttpClient::HttpClient(QList<QSslCertificate> extraAuthorities)
    : m_extraAuthorities(std::move(extraAuthorities))
    , m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("HttpClient"));
    m_context = new QObject;
    m_context->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::invokeMethod(m_context, [context = m_context] {
        auto* manager = new QNetworkAccessManager(context);
        manager->setObjectName(QStringLiteral("manager"));
    });
}

HttpClient::~HttpClient()
{
    Stop();
}

void HttpClient::Stop()
{
    if (!m_thread->isRunning())
        return;
    // Replies are children of the manager: they go with it, on its thread.
    // Aborted first, each in-flight exchange ends with an answer.
    QMetaObject::invokeMethod(
        m_context,
        [context = m_context] {
            for (QNetworkReply* reply : context->findChildren<QNetworkReply*>())
                reply->abort();
            qDeleteAll(context->children());
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

HttpClient& HttpClient::Shared()
{
    static HttpClient client;
    // A request still starting at exit would reach a TLS library whose exit
    // handlers have already freed its locks.
    static const bool stopsWithApplication = [] {
        qAddPostRoutine([] { client.Stop(); });
        return true;
    }();
    (void)stopsWithApplication;
    return client;
}

bool HttpClient::IsHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool HttpClient::IsLoopbackHost(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QFuture<HttpResponse> HttpClient::SendAsync(HttpRequest request, std::stop_token cancel)
{
    if (!IsHttpUrl(request.Url)) {
        HttpResponse refused;
        refused.ErrorText = QStringLiteral("只支持 http 与 https 地址");
        return QtFuture::makeReadyFuture(refused);
    }
    auto exchange = std::make_shared<HttpExchange>(std::move(request), HttpExchange::Mode::Whole);
    exchange->Whole.start();
    QFuture<HttpResponse> future = exchange->Whole.future();
    Start(exchange, std::move(cancel));
    return future;
}

QFuture<std::shared_ptr<HttpStream>> HttpClient::OpenStreamAsync(HttpRequest request, std::stop_token cancel)
{
    if (!IsHttpUrl(request.Url))
        return QtFuture::makeReadyFuture(
            HttpExchange::EndedStream(std::move(request), QStringLiteral("只支持 http 与 https 地址")));
    auto exchange = std::make_shared<HttpExchange>(std::move(request), HttpExchange::Mode::Stream);
    exchange->Opened.start();
    QFuture<std::shared_ptr<HttpStream>> future = exchange->Opened.future();
    Start(exchange, std::move(cancel));
    return future;
}

void HttpClient::Start(const std::shared_ptr<HttpExchange>& exchange, std::stop_token cancel)
{
    // After Stop nothing would run it: dropped here, the exchange answers.
    if (!m_thread->isRunning())
        return;
    QObject* context = m_context;
    const std::weak_ptr<HttpExchange> weak = exchange;
    exchange->RequestAbort = [context, weak](HttpOutcome reason) {
        QMetaObject::invokeMethod(context, [weak, reason] {
            if (const auto alive = weak.lock())
                ExchangeDriver::Abort(alive, reason);
        });
    };
    exchange->RequestPump = [context, weak] {
        QMetaObject::invokeMethod(context, [weak] {
            if (const auto alive = weak.lock())
                ExchangeDriver::Pump(alive);
        });
    };
    // Registered first: a token fired already queues its abort ahead of the
    // run, so nothing is sent.
    if (cancel.stop_possible()) {
        exchange->StopCallback =
            std::make_unique<std::stop_callback<std::function<void()>>>(std::move(cancel), [context, weak] {
                QMetaObject::invokeMethod(context, [weak] {
                    if (const auto alive = weak.lock())
                        ExchangeDriver::Abort(alive, HttpOutcome::Canceled);
                });
            });
    }
    QMetaObject::invokeMethod(context, [context, exchange, authorities = m_extraAuthorities] {
        // Gone once Stop has begun; the exchange then answers as it drops.
        if (auto* manager = context->findChild<QNetworkAccessManager*>(QStringLiteral("manager")))
            ExchangeDriver::Run(manager, exchange, authorities);
    });
}

} // namespace Ostrane::Core::Net
