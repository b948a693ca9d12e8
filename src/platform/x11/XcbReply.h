#pragma once

#include <cstdlib>
#include <memory>

namespace Ostrane::Platform::X11 {

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};

// Owns a reply, event or error that xcb allocated with malloc.
template<class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace Ostrane::Platform::X11
