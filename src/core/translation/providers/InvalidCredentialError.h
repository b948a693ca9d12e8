#pragma once

#include <QString>

#include <stdexcept>

namespace Ostrane::Core {

// A provider was given a blank key; names the argument it was given as.
class InvalidCredentialError : public std::invalid_argument
{
public:
    InvalidCredentialError(const QString& message, QString argumentName)
        : std::invalid_argument(message.toStdString())
        , m_argumentName(std::move(argumentName))
    {}

    const QString& ArgumentName() const { return m_argumentName; }

    // The value trimmed; throws when nothing but white space is left.
    static QString Required(const QString& value, const QString& argumentName)
    {
        QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            throw InvalidCredentialError(argumentName + QStringLiteral(" 不能为空"), argumentName);
        return trimmed;
    }

private:
    QString m_argumentName;
};

} // namespace Ostrane::Core
