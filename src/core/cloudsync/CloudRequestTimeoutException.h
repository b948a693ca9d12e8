#pragma once

#include "platform/native/TimeoutError.h"

#include <QString>

#include <chrono>
#include <exception>

namespace Ostrane::Core::CloudSync {

// A cloud request that ran out of time. Made inside the handler of the
// cancellation that ended the request, which it keeps as its nested cause.
class CloudRequestTimeoutException : public Platform::TimeoutError, public std::nested_exception
{
public:
    CloudRequestTimeoutException(const QString& operation, std::chrono::milliseconds limit);

    // "<operation>请求超时（<seconds> 秒）。", the seconds with up to three
    // decimals.
    static QString MessageFor(const QString& operation, std::chrono::milliseconds limit);
};

} // namespace Ostrane::Core::CloudSync
