#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Core {

// No answer came: refused, unreachable, the TLS handshake failed. The message
// is the network layer's.
class HttpRequestError : public std::runtime_error
{
public:
    explicit HttpRequestError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

// A request's own time limit ran out.
class RequestTimeoutError : public std::runtime_error
{
public:
    explicit RequestTimeoutError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

// A file of the download or of the package could not be written.
class DiskWriteError : public std::runtime_error
{
public:
    explicit DiskWriteError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

} // namespace Ostrane::Core
