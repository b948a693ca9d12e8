#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Platform {

// Work that was called off before it finished. The message is UTF-8.
class OperationCanceledError : public std::runtime_error
{
public:
    explicit OperationCanceledError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}

    QString Message() const { return QString::fromUtf8(what()); }
};

} // namespace Ostrane::Platform
