#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Core {

// An expected failure of a component run; the message is shown to the user
// unchanged.
class DependencyFailedException : public std::runtime_error
{
public:
    explicit DependencyFailedException(const QString& message)
        : std::runtime_error(message.toStdString())
    {}

    QString Message() const { return QString::fromUtf8(what()); }
};

} // namespace Ostrane::Core
