#pragma once

#include "platform/native/NativeHandle.h"

#include <QByteArray>

#include <memory>
#include <thread>

namespace Ostrane::Platform::X11 {

// Keeps a window just below and right of the pointer: a thread of its own
// reads the pointer and moves the window (raised, never resized) every
// IntervalMs over its own connection, also while the UI thread sits in a
// nested loop such as a drag and drop. The thread holds copies of what it
// needs and shares only a jointly owned stop flag, so it may outlive this
// object without touching freed memory.
class X11CursorFollower
{
public:
    static constexpr int IntervalMs = 10;

    X11CursorFollower(NativeHandle window, int offset, const QByteArray& threadName);
    ~X11CursorFollower();
    X11CursorFollower(const X11CursorFollower&) = delete;
    X11CursorFollower& operator=(const X11CursorFollower&) = delete;

    // Asks the thread to stop and waits at most waitMs for it; a thread that
    // is slower ends on its own later. Once only.
    void Stop(int waitMs);
    // Moves made so far (for tests that wait for the window to follow).
    quint64 Moves() const;

    // What the thread and this object share; opaque outside.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace Ostrane::Platform::X11
