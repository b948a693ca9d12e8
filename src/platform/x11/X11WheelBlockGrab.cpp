#include "platform/x11/X11WheelBlockGrab.h"

#include "platform/x11/XcbReply.h"

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Ostrane::Platform::X11 {
namespace {

constexpr uint8_t WheelButtons[] = {4, 5, 6, 7};
constexpr uint16_t GrabMask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;

bool IsWheel(uint8_t button)
{
    return button >= 4 && button <= 7;
}

} // namespace

X11WheelBlockGrab::TakeResult X11WheelBlockGrab::Take(const QRect& area)
{
    quint32 errorCode = 0;
    std::unique_ptr<XcbConnection> connection = XcbConnection::Open(errorCode);
    if (!connection)
        return {nullptr, errorCode};
    xcb_connection_t* raw = connection->Raw();
    const xcb_window_t root = connection->Root();
    for (const uint8_t button : WheelButtons) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(
            raw, xcb_grab_button_checked(raw, 0, root, GrabMask, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                         XCB_NONE, button, XCB_MOD_MASK_ANY)));
        if (error) {
            for (const uint8_t taken : WheelButtons)
                xcb_ungrab_button(raw, taken, root, XCB_MOD_MASK_ANY);
            xcb_flush(raw);
            return {nullptr, error->error_code};
        }
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        errorCode = quint32(errno);
        for (const uint8_t taken : WheelButtons)
            xcb_ungrab_button(raw, taken, root, XCB_MOD_MASK_ANY);
        xcb_flush(raw);
        return {nullptr, errorCode};
    }
    return {std::unique_ptr<X11WheelBlockGrab>(new X11WheelBlockGrab(std::move(connection), area, wake)), 0};
}

X11WheelBlockGrab::X11WheelBlockGrab(std::unique_ptr<XcbConnection> connection, const QRect& area, int wake)
    : m_connection(std::move(connection))
    , m_area(area)
    , m_wake(wake)
{
    m_thread = std::thread([this] { Run(); });
}

X11WheelBlockGrab::~X11WheelBlockGrab()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    Ungrab();
    if (m_wake >= 0)
        ::close(m_wake);
}

void X11WheelBlockGrab::Ungrab()
{
    xcb_connection_t* raw = m_connection->Raw();
    for (const uint8_t button : WheelButtons)
        xcb_ungrab_button(raw, button, m_connection->Root(), XCB_MOD_MASK_ANY);
    // A kept turn whose release has not come must not leave the pointer grabbed.
    xcb_ungrab_pointer(raw, XCB_CURRENT_TIME);
    free(xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
}

void X11WheelBlockGrab::Run()
{
    xcb_connection_t* raw = m_connection->Raw();
    pollfd fds[2] = {{m_connection->FileDescriptor(), POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) {
            if ((event->response_type & 0x7F) != XCB_BUTTON_PRESS)
                continue;
            const auto& press = *reinterpret_cast<const xcb_button_press_event_t*>(event.get());
            if (!IsWheel(press.detail))
                continue;
            const bool inside = m_area.contains(press.root_x, press.root_y);
            if (inside)
                ++m_swallowed;
            xcb_allow_events(raw, inside ? XCB_ALLOW_ASYNC_POINTER : XCB_ALLOW_REPLAY_POINTER, press.time);
            xcb_flush(raw);
        }
        if (xcb_connection_has_error(raw))
            return;
        fds[0].revents = fds[1].revents = 0;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            return;
    }
}

} // namespace Ostrane::Platform::X11
