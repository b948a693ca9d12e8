#include "core/net/HttpClient.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <deque>
#include <functional>

namespace Ostrane::Core::Net {

namespace {

// A redirect answer that the access manager follows or refuses itself.
bool IsRedirect(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
}

HttpHeaders HeadersOf(QNetworkReply* reply)
{
    HttpHeaders headers;
    for (const QNetworkReply::RawHeaderPair& pair : reply->rawHeaderPairs())
        headers.append({pair.first, pair.second});
    return headers;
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

    const HttpRequest Request;
    const Mode ExchangeMode;

    // Network thread only.
    QPointer<QNetworkReply> Reply;
    std::optional<HttpOutcome> AbortReason;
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
    std::shared_ptr<QPromise<std::optional<QByteArray>>> PendingRead;
    bool Ended = false;
    // Set once before the request starts; safe from any thread.
    std::function<void(HttpOutcome)> RequestAbort;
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
        return QtFuture::makeReadyFuture(std::optional<QByteArray>(std::move(chunk)));
    }
    if (m_exchange->Ended)
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    promise->start();
    m_exchange->PendingRead = promise;
    return promise->future();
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
    static void Run(QNetworkAccessManager* manager, const std::shared_ptr<HttpExchange>& exchange)
    {
        if (exchange->AbortRequested) {
            Finish(exchange, *exchange->AbortReason, QStringLiteral("请求在发出前已终止"));
            return;
        }
        const HttpRequest& request = exchange->Request;
        QNetworkRequest networkRequest(request.Url);
        for (const auto& [name, value] : request.Headers)
            networkRequest.setRawHeader(name, value);
        // Credentials travel in headers: never carry them to another origin.
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::SameOriginRedirectPolicy);
        QNetworkReply* reply = manager->sendCustomRequest(networkRequest, request.Method, request.Body);
        exchange->Reply = reply;

        // Idle time-outs would never fire on a stream that keeps sending.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [exchange] { Abort(exchange, HttpOutcome::TimedOut); });
        deadline->start(request.Timeout);

        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [exchange] { OnHeaders(exchange); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [exchange] { OnData(exchange); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [exchange] { OnFinished(exchange); });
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
        if (!reply || IsRedirect(reply))
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > exchange->Request.MaxBodyBytes) {
            Abort(exchange, HttpOutcome::BodyTooLarge);
            return;
        }
        {
            QMutexLocker lock(&exchange->Mutex);
            exchange->Response.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            exchange->Response.Headers = HeadersOf(reply);
        }
        if (exchange->ExchangeMode == HttpExchange::Mode::Stream && !exchange->OpenedDone) {
            exchange->OpenedDone = true;
            exchange->Opened.addResult(std::make_shared<HttpStream>(exchange));
            exchange->Opened.finish();
        }
    }

    static void OnData(const std::shared_ptr<HttpExchange>& exchange)
    {
        QNetworkReply* reply = exchange->Reply;
        if (!reply || exchange->AbortReason)
            return;
        QByteArray data = reply->readAll();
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
            if (exchange->PendingRead)
                reader = std::exchange(exchange->PendingRead, nullptr);
            else
                exchange->Chunks.push_back(std::move(data));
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
        if (!exchange->AbortReason)
            OnData(exchange);
        HttpOutcome outcome = HttpOutcome::Completed;
        QString errorText;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (exchange->AbortReason) {
            outcome = *exchange->AbortReason;
        } else if (reply->error() != QNetworkReply::NoError &&
                   (status <= 0 || reply->error() < QNetworkReply::ContentAccessDenied || IsRedirect(reply))) {
            // Error codes from ContentAccessDenied on stand for an HTTP status
            // the server did send; below it nothing usable arrived.
            outcome = HttpOutcome::NetworkError;
            errorText = reply->errorString();
        }
        if (outcome == HttpOutcome::Completed) {
            QMutexLocker lock(&exchange->Mutex);
            exchange->Response.Status = status;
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

HttpClient::HttpClient()
    : m_thread(std::make_unique<QThread>())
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
    // Replies are children of the manager: they go with it, on its thread.
    QMetaObject::invokeMethod(
        m_context, [context = m_context] { qDeleteAll(context->children()); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

HttpClient& HttpClient::Shared()
{
    static HttpClient client;
    return client;
}

bool HttpClient::IsHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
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
    auto exchange = std::make_shared<HttpExchange>(std::move(request), HttpExchange::Mode::Stream);
    exchange->Opened.start();
    QFuture<std::shared_ptr<HttpStream>> future = exchange->Opened.future();
    if (!IsHttpUrl(exchange->Request.Url)) {
        {
            QMutexLocker lock(&exchange->Mutex);
            exchange->Response.ErrorText = QStringLiteral("只支持 http 与 https 地址");
            exchange->Ended = true;
        }
        exchange->OpenedDone = true;
        exchange->Opened.addResult(std::make_shared<HttpStream>(exchange));
        exchange->Opened.finish();
        return future;
    }
    Start(exchange, std::move(cancel));
    return future;
}

void HttpClient::Start(const std::shared_ptr<HttpExchange>& exchange, std::stop_token cancel)
{
    QObject* context = m_context;
    const std::weak_ptr<HttpExchange> weak = exchange;
    exchange->RequestAbort = [context, weak](HttpOutcome reason) {
        QMetaObject::invokeMethod(context, [weak, reason] {
            if (const auto alive = weak.lock())
                ExchangeDriver::Abort(alive, reason);
        });
    };
    QMetaObject::invokeMethod(context, [context, exchange] {
        auto* manager = context->findChild<QNetworkAccessManager*>(QStringLiteral("manager"));
        ExchangeDriver::Run(manager, exchange);
    });
    if (cancel.stop_possible()) {
        exchange->StopCallback =
            std::make_unique<std::stop_callback<std::function<void()>>>(std::move(cancel), [context, weak] {
                QMetaObject::invokeMethod(context, [weak] {
                    if (const auto alive = weak.lock())
                        ExchangeDriver::Abort(alive, HttpOutcome::Canceled);
                });
            });
    }
}

} // namespace Ostrane::Core::Net
