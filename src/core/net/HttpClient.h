#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

class QObject;
class QThread;

namespace Ostrane::Core::Net {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Which redirects a request follows.
enum class HttpRedirects
{
    // Only within the origin of the request.
    SameOrigin,
    // Only to https, or to http on a loopback host; never from https to http.
    SecureOnly,
    // None: a redirect answer is the answer, with its own status and body.
    Never,
};

struct HttpRequest
{
    QByteArray Method = QByteArrayLiteral("GET");
    // http or https only.
    QUrl Url;
    HttpHeaders Headers;
    QByteArray Body;
    // The whole exchange, headers and body, must finish within this.
    std::chrono::milliseconds Timeout{30000};
    // Timeout then covers only the wait for the response headers.
    bool TimeoutEndsAtHeaders = false;
    // After the headers, a body that sends nothing for this long ends as
    // TimedOut; zero: no such limit.
    std::chrono::milliseconds IdleTimeout{0};
    // A longer body aborts the exchange.
    qint64 MaxBodyBytes = 32 * 1024 * 1024;
    // A stream holds at most about this much unread body before it stops
    // reading from the connection; zero: no limit.
    qint64 StreamBufferBytes = 0;
    HttpRedirects Redirects = HttpRedirects::SameOrigin;
};

enum class HttpOutcome
{
    // An answer came, whatever its status.
    Completed,
    TimedOut,
    // The caller's stop token fired.
    Canceled,
    // No answer: refused, unreachable, TLS refused, a redirect to another origin, a cut connection.
    NetworkError,
    BodyTooLarge,
};

QString ToString(HttpOutcome outcome);

// 200 to 299.
inline bool IsSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// The registered reason phrase of a status; empty for one without.
QString StandardReasonPhrase(int status);

struct HttpResponse
{
    HttpOutcome Outcome = HttpOutcome::NetworkError;
    // 0 when no status arrived.
    int Status = 0;
    // As the server wrote it; empty when it wrote none.
    QString ReasonPhrase;
    HttpHeaders Headers;
    QByteArray Body;
    // What went wrong, for the log; empty on completion.
    QString ErrorText;

    // The first header of that name, ignoring case; null when absent.
    QByteArray Header(const QByteArray& name) const;
};

class HttpExchange;

// A reply whose headers have arrived and whose body comes in pieces. Letting
// go of it before the end aborts the exchange.
class HttpStream
{
public:
    explicit HttpStream(std::shared_ptr<HttpExchange> exchange);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    int Status() const;
    HttpHeaders Headers() const;
    QByteArray Header(const QByteArray& name) const;
    // The next piece of the body, none once it has ended; then Outcome tells how.
    // One read at a time.
    QFuture<std::optional<QByteArray>> ReadAsync();
    // Completed once the whole body has been read; the failure otherwise.
    HttpOutcome Outcome() const;
    QString ErrorText() const;

private:
    std::shared_ptr<HttpExchange> m_exchange;
};

// Requests over one network access manager on a thread of its own. TLS
// certificates are always verified and a redirect never leaves the origin.
class HttpClient
{
public:
    // Authorities trusted besides the system's own, for servers with a
    // private certificate authority.
    explicit HttpClient(QList<QSslCertificate> extraAuthorities = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The one client of the process. Its thread stops with the application
    // object, before the TLS library's own exit handlers run.
    static HttpClient& Shared();
    static bool IsHttpUrl(const QUrl& url);
    // localhost or a loopback address.
    static bool IsLoopbackHost(const QUrl& url);

    // Completes with the whole body.
    QFuture<HttpResponse> SendAsync(HttpRequest request, std::stop_token cancel = {});
    // Completes when the response headers have arrived; a failure before them
    // comes as a stream that has already ended.
    QFuture<std::shared_ptr<HttpStream>> OpenStreamAsync(HttpRequest request, std::stop_token cancel = {});
    // Drops the replies and ends the network thread; once only. For a
    // client that lives until exit: before the TLS library's exit handlers.
    void Stop();

private:
    void Start(const std::shared_ptr<HttpExchange>& exchange, std::stop_token cancel);

    const QList<QSslCertificate> m_extraAuthorities;
    std::unique_ptr<QThread> m_thread;
    // Lives on the network thread and owns the access manager.
    QObject* m_context = nullptr;
};

} // namespace Ostrane::Core::Net
