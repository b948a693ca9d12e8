#pragma once

#include <stdexcept>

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

} // namespace Ostrane::Core
