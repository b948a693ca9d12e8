#pragma once

#include <QException>
#include <QString>

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace Ostrane::Core {

// The message of a caught exception for a log line or a toast.
inline QString ExceptionText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

inline QString ExceptionText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return ExceptionText(exception);
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

// A pool task's own failure rather than the wrapper the pool puts around it.
inline std::exception_ptr UnwrapPoolFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            return wrapped.exception();
    } catch (...) {
    }
    return failure;
}

// The class name of a caught exception without its namespaces, for log lines
// that must not carry the message.
inline QString ExceptionTypeName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype colon = name.lastIndexOf(QStringLiteral("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace Ostrane::Core
