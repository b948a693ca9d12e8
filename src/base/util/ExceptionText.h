#pragma once

#include <QString>

#include <exception>

namespace Ostrane::Core {

// The message of a caught exception for a log line or a toast.
inline QString ExceptionText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace Ostrane::Core
