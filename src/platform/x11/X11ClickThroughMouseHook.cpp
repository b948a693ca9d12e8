#include "platform/x11/X11ClickThroughMouseHook.h"

#include "platform/x11/XcbReply.h"

#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Ostrane::Platform {

std::unique_ptr<ClickThroughMouseHook> ClickThroughMouseHook::Create(HitHandler onHit)
{
    return std::make_unique<X11::X11ClickThroughMouseHook>(std::move(onHit));
}

} // namespace Ostrane::Platform

namespace Ostrane::Platform::X11 {

namespace {

constexpr uint8_t RightButton = 3;
constexpr uint16_t GrabMask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;

} // namespace

X11ClickThroughMouseHook::X11ClickThroughMouseHook(HitHandler onHit)
    : m_onHit(std::move(onHit))
    , m_targets(std::make_shared<const Targets>())
{}

X11ClickThroughMouseHook::~X11ClickThroughMouseHook()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_connection) {
        xcb_ungrab_button(m_connection->Raw(), RightButton, m_connection->Root(), XCB_MOD_MASK_ANY);
        // A press kept but not yet released must not leave the pointer grabbed.
        xcb_ungrab_pointer(m_connection->Raw(), XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(m_connection->Raw(), xcb_get_input_focus(m_connection->Raw()), nullptr));
    }
    if (m_wake >= 0)
        ::close(m_wake);
}

bool X11ClickThroughMouseHook::Install(quint32& errorCode)
{
    errorCode = 0;
    if (m_thread.joinable())
        return true;
    m_connection = XcbConnection::Open(errorCode);
    if (!m_connection)
        return false;
    xcb_connection_t* raw = m_connection->Raw();
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        raw, xcb_grab_button_checked(raw, 0, m_connection->Root(), GrabMask, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC,
                                     XCB_NONE, XCB_NONE, RightButton, XCB_MOD_MASK_ANY)));
    if (error) {
        errorCode = error->error_code;
        m_connection.reset();
        return false;
    }
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        errorCode = quint32(errno);
        xcb_ungrab_button(raw, RightButton, m_connection->Root(), XCB_MOD_MASK_ANY);
        xcb_flush(raw);
        m_connection.reset();
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void X11ClickThroughMouseHook::Publish(std::shared_ptr<const Targets> targets)
{
    m_targets.store(targets ? std::move(targets) : std::make_shared<const Targets>());
}

void X11ClickThroughMouseHook::Run()
{
    xcb_connection_t* raw = m_connection->Raw();
    pollfd fds[2] = {{m_connection->FileDescriptor(), POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) {
            switch (event->response_type & 0x7F) {
            case XCB_BUTTON_PRESS:
                OnPress(*reinterpret_cast<const xcb_button_press_event_t*>(event.get()));
                break;
            case XCB_BUTTON_RELEASE:
                OnRelease(*reinterpret_cast<const xcb_button_release_event_t*>(event.get()));
                break;
            default:
                break;
            }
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

void X11ClickThroughMouseHook::OnPress(const xcb_button_press_event_t& event)
{
    xcb_connection_t* raw = m_connection->Raw();
    if (event.detail != RightButton) {
        // Another button while a kept press holds the pointer: nothing to do.
        return;
    }
    const QPoint point(event.root_x, event.root_y);
    const std::shared_ptr<const Targets> targets = m_targets.load();
    for (const Target& target : *targets) {
        if (target.Bounds.contains(point)) {
            m_pending = {target.Window, point};
            xcb_allow_events(raw, XCB_ALLOW_ASYNC_POINTER, event.time);
            xcb_flush(raw);
            return;
        }
    }
    m_pending.reset();
    xcb_allow_events(raw, XCB_ALLOW_REPLAY_POINTER, event.time);
    xcb_flush(raw);
}

void X11ClickThroughMouseHook::OnRelease(const xcb_button_release_event_t& event)
{
    if (event.detail != RightButton || !m_pending)
        return;
    const auto [window, point] = *m_pending;
    m_pending.reset();
    if (m_onHit)
        m_onHit(window, point);
}

} // namespace Ostrane::Platform::X11
