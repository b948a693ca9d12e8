#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace Ostrane::LongScroll {

// A bad argument, naming the parameter; what() is the message alone.
class ArgumentError : public std::invalid_argument
{
public:
    ArgumentError(const QString& message, QString paramName)
        : std::invalid_argument(message.toStdString())
        , m_paramName(std::move(paramName))
    {}

    const QString& ParamName() const { return m_paramName; }
    QString Message() const { return QString::fromUtf8(what()); }

private:
    QString m_paramName;
};

class ArgumentNullError : public ArgumentError
{
public:
    explicit ArgumentNullError(QString paramName)
        : ArgumentError(QStringLiteral("Value cannot be null."), std::move(paramName))
    {}
};

class ArgumentOutOfRangeError : public ArgumentError
{
public:
    explicit ArgumentOutOfRangeError(QString paramName, const QString& message = QStringLiteral(
                                                            "Specified argument was out of the range of valid values."))
        : ArgumentError(message, std::move(paramName))
    {}
};

class ArithmeticOverflowError : public std::overflow_error
{
public:
    ArithmeticOverflowError()
        : std::overflow_error("Arithmetic operation resulted in an overflow.")
    {}
};

// Checked 32-bit sum; throws ArithmeticOverflowError.
inline int CheckedAdd(int a, int b)
{
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw ArithmeticOverflowError();
    return sum;
}

} // namespace Ostrane::LongScroll
