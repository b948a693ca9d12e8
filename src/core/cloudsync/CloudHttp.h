#pragma once

#include "base/util/OperationCanceledError.h"
#include "core/cloudsync/CloudRequestTimeoutException.h"
#include "core/net/HttpClient.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Ostrane::Core::CloudSync {

// How every request of the cloud revision stores is sent: one time limit,
// redirects never followed, a size cap on answers and one mapping of failed
// answers to the user's messages, each starting with the request's operation
// name ("WebDAV 上传同步版本"). Runs on a thread with an event loop.
class CloudHttp
{
public:
    // The limit of a request whose caller names none.
    static constexpr std::chrono::milliseconds DefaultTimeout{30000};
    // The client's own limit on one exchange.
    static constexpr std::chrono::milliseconds ClientTimeout{30000};
    static constexpr qint64 MaxResponseBytes = 20 * 1024 * 1024;
    static constexpr qint64 ReadPieceBytes = 8192;

    // The shared client; each request of ours turns redirects off.
    static Net::HttpClient& Client();

    // Runs body under the limit (DefaultTimeout when none). A cancellation
    // that comes out of it while the caller's token has not fired becomes
    // CloudRequestTimeoutException with the cancellation as its cause; the
    // caller's own cancellation and every other failure go on unchanged.
    template<typename T>
    static QCoro::Task<T> WithTimeoutAsync(QString operation, std::function<QCoro::Task<T>(std::stop_token)> body,
                                           std::stop_token cancel,
                                           std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // One request under WithTimeoutAsync; the answer's body as text.
    static QCoro::Task<QString> ReadAsync(Net::HttpClient& client, Net::HttpRequest request, std::stop_token cancel,
                                          bool notFoundIsEmpty, QString operation,
                                          std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // The exchange itself. A 404 gives the empty text when notFoundIsEmpty;
    // a body over MaxResponseBytes, declared or read, CloudInvalidDataError;
    // bytes that are not UTF-8 CloudDecodingError; a status outside 200-299
    // CloudTransportException; no answer the client's HttpRequestError; a
    // stop or the client's own time-out OperationCanceledError.
    static QCoro::Task<QString> ReadResponseAsync(Net::HttpClient& client, Net::HttpRequest request, QString operation,
                                                  bool notFoundIsEmpty, std::stop_token cancel);

private:
    // A token that fires when the caller's does or when the limit runs out.
    class Deadline
    {
    public:
        Deadline(const std::stop_token& caller, std::chrono::milliseconds limit);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;

        std::stop_token Token() const { return m_source.get_token(); }

    private:
        struct Timer;

        std::stop_source m_source;
        std::unique_ptr<std::stop_callback<std::function<void()>>> m_forward;
        std::unique_ptr<Timer> m_timer;
    };
};

template<typename T>
QCoro::Task<T> CloudHttp::WithTimeoutAsync(QString operation, std::function<QCoro::Task<T>(std::stop_token)> body,
                                           std::stop_token cancel, std::optional<std::chrono::milliseconds> timeout)
{
    const std::chrono::milliseconds limit = timeout.value_or(DefaultTimeout);
    const Deadline deadline(cancel, limit);
    try {
        co_return co_await body(deadline.Token());
    } catch (const OperationCanceledError&) {
        if (cancel.stop_requested())
            throw;
        throw CloudRequestTimeoutException(operation, limit);
    }
}

} // namespace Ostrane::Core::CloudSync
