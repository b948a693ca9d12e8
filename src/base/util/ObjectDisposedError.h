#pragma once

#include <stdexcept>
#include <string>

namespace Ostrane::Core {

// A call on an object that was already disposed.
class ObjectDisposedError : public std::logic_error
{
public:
    explicit ObjectDisposedError(const std::string& objectName)
        : std::logic_error(objectName + " has been disposed.")
    {}
};

} // namespace Ostrane::Core
