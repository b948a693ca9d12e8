#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Ostrane::Platform::X11 {

struct FreeDeleter
{
    void operator()(void* pointer) const { std::free(pointer); }
};

// Owns a reply, event or error that xcb allocated with malloc.
template<class T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

struct DisconnectDeleter
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Owns a bare connection, for threads that need none of XcbConnection's caches.
using XcbConnectionHandle = std::unique_ptr<xcb_connection_t, DisconnectDeleter>;

} // namespace Ostrane::Platform::X11
