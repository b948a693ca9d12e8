#pragma once

#include "platform/x11/XcbConnection.h"

#include <QRect>

#include <atomic>
#include <memory>
#include <thread>

namespace Ostrane::Platform::X11 {

// Holds the wheel back over an area of the screen: a synchronous passive
// grab of the buttons 4 to 7 with any modifiers on the root, on a connection
// and thread of its own. Each grabbed turn freezes the pointer until it is
// answered, so the thread answers at once: inside the area the turn is kept
// from every window, outside it is replayed to the window under the pointer.
class X11WheelBlockGrab
{
public:
    struct TakeResult
    {
        std::unique_ptr<X11WheelBlockGrab> Grab;
        // The X error (10 BadAccess: another client grabs the wheel) or the
        // connection's error when no grab was taken.
        quint32 ErrorCode = 0;
    };
    static TakeResult Take(const QRect& area);

    ~X11WheelBlockGrab();
    X11WheelBlockGrab(const X11WheelBlockGrab&) = delete;
    X11WheelBlockGrab& operator=(const X11WheelBlockGrab&) = delete;

    // Turns kept from the windows so far.
    int Swallowed() const { return m_swallowed.load(); }

private:
    X11WheelBlockGrab(std::unique_ptr<XcbConnection> connection, const QRect& area, int wake);
    void Run();
    void Ungrab();

    std::unique_ptr<XcbConnection> m_connection;
    QRect m_area;
    int m_wake = -1;
    std::atomic<int> m_swallowed{0};
    std::thread m_thread;
};

} // namespace Ostrane::Platform::X11
