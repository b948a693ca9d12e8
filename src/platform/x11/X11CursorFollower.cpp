#include "platform/x11/X11CursorFollower.h"

#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Ostrane::Platform::X11 {

struct X11CursorFollower::Shared
{
    std::mutex Lock;
    std::condition_variable Changed;
    bool StopRequested = false;
    bool Finished = false;
    std::atomic<quint64> Moves{0};
};

namespace {

void Follow(std::shared_ptr<X11CursorFollower::Shared> shared, xcb_window_t window, int offset, QByteArray name)
{
    pthread_setname_np(pthread_self(), name.left(15).constData());
    XcbConnectionHandle connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t* raw = connection.get();
    if (raw && xcb_connection_has_error(raw) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(raw)).data->root;
        std::unique_lock lock(shared->Lock);
        while (!shared->StopRequested) {
            lock.unlock();
            const XcbReply<xcb_query_pointer_reply_t> pointer(
                xcb_query_pointer_reply(raw, xcb_query_pointer(raw, root), nullptr));
            if (pointer) {
                const quint32 values[] = {quint32(pointer->root_x + offset), quint32(pointer->root_y + offset),
                                          XCB_STACK_MODE_ABOVE};
                xcb_configure_window(raw, window,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE, values);
                xcb_flush(raw);
                ++shared->Moves;
            }
            lock.lock();
            shared->Changed.wait_for(lock, std::chrono::milliseconds(X11CursorFollower::IntervalMs),
                                     [&] { return shared->StopRequested; });
        }
    }
    // The connection closes before the owner hears the thread is done.
    connection.reset();
    const std::lock_guard guard(shared->Lock);
    shared->Finished = true;
    shared->Changed.notify_all();
}

} // namespace

X11CursorFollower::X11CursorFollower(NativeHandle window, int offset, const QByteArray& threadName)
    : m_shared(std::make_shared<Shared>())
    , m_thread(Follow, m_shared, static_cast<xcb_window_t>(window), offset, threadName)
{}

X11CursorFollower::~X11CursorFollower()
{
    Stop(100);
}

void X11CursorFollower::Stop(int waitMs)
{
    if (!m_thread.joinable())
        return;
    bool finished = false;
    {
        std::unique_lock lock(m_shared->Lock);
        m_shared->StopRequested = true;
        m_shared->Changed.notify_all();
        finished =
            m_shared->Changed.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return m_shared->Finished; });
    }
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

quint64 X11CursorFollower::Moves() const
{
    return m_shared->Moves.load();
}

} // namespace Ostrane::Platform::X11
