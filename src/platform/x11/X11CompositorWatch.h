#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <mutex>

namespace Ostrane::Platform::X11 {

class XcbConnection;

// Whether a compositing manager runs (it owns _NET_WM_CM_S<screen>), kept for
// the whole process on a connection of its own: the owner is asked once, and
// XFixes reports each change of it there as an event, read whenever the
// answer is wanted. A window that asks at each show waits for no server.
// Any thread.
class X11CompositorWatch
{
public:
    // The process's watch, made on first use; null without a display or
    // without XFixes.
    static X11CompositorWatch* Instance();

    bool HasCompositor();

    ~X11CompositorWatch();
    X11CompositorWatch(const X11CompositorWatch&) = delete;
    X11CompositorWatch& operator=(const X11CompositorWatch&) = delete;

private:
    X11CompositorWatch(std::unique_ptr<XcbConnection> connection, int firstEvent);
    static std::unique_ptr<X11CompositorWatch> Open();
    // The events that came since the last question.
    void Drain();

    std::mutex m_lock;
    std::unique_ptr<XcbConnection> m_connection;
    int m_firstEvent;
    bool m_owned = false;
};

} // namespace Ostrane::Platform::X11
