#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Platform {

// A wait that ran out of time. The message is UTF-8.
class TimeoutError : public std::runtime_error
{
public:
    explicit TimeoutError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}

    QString Message() const { return QString::fromUtf8(what()); }
};

} // namespace Ostrane::Platform
