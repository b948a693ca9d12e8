#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Platform {

// An operation the object cannot perform in its present state. The message is
// UTF-8.
class InvalidOperationError : public std::runtime_error
{
public:
    explicit InvalidOperationError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}

    QString Message() const { return QString::fromUtf8(what()); }
};

} // namespace Ostrane::Platform
