#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Core::Net {

// An HTTP exchange that failed: no answer, a body that broke off, or a status
// the caller does not accept. The message is UTF-8.
class HttpRequestError : public std::runtime_error
{
public:
    explicit HttpRequestError(const QString& message, int status = 0)
        : std::runtime_error(message.toStdString())
        , m_status(status)
    {}

    // 0 when no status arrived.
    int Status() const { return m_status; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    int m_status;
};

} // namespace Ostrane::Core::Net
