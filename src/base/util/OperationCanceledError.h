#pragma once

#include <stdexcept>
#include <stop_token>

namespace Ostrane::Core {

// Ends an asynchronous operation whose caller asked it to stop; callers tell
// it apart from a failure.
class OperationCanceledError : public std::runtime_error
{
public:
    OperationCanceledError()
        : std::runtime_error("The operation was canceled.")
    {}
};

inline void ThrowIfCanceled(const std::stop_token& cancel)
{
    if (cancel.stop_requested())
        throw OperationCanceledError();
}

} // namespace Ostrane::Core
