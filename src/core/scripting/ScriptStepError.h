#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace Ostrane::Core::Scripting {

// A script step that failed. Thrown from inside a catch handler, so the
// error that failed the step is kept as the nested cause
// (std::rethrow_if_nested).
class ScriptStepError : public std::runtime_error, public std::nested_exception
{
public:
    explicit ScriptStepError(const QString& message);

    QString Message() const { return QString::fromUtf8(what()); }
};

} // namespace Ostrane::Core::Scripting
