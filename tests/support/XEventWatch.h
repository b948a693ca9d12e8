#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace Tamrix::Test {

// Another client's view of one window of the X server (the root when none
// is given): the events of mask that reach it while the watch lives, read
// without the toolkit's own connection in between.
class XEventWatch
{
public:
    explicit XEventWatch(uint32_t mask, xcb_window_t window = XCB_WINDOW_NONE)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (window == XCB_WINDOW_NONE)
            window = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        Sync();
    }
    ~XEventWatch() { xcb_disconnect(m_connection); }
    XEventWatch(const XEventWatch&) = delete;
    XEventWatch& operator=(const XEventWatch&) = delete;

    // How many of the events since the last call match, once the server has
    // caught up with every request made before.
    int Take(const std::function<bool(const xcb_generic_event_t&)>& match)
    {
        Sync();
        int matched = 0;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if (match(*event))
                ++matched;
            std::free(event);
        }
        return matched;
    }

    // The event's type without the bit of events sent by a client.
    static uint8_t TypeOf(const xcb_generic_event_t& event) { return event.response_type & 0x7f; }

private:
    void Sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
};

} // namespace Tamrix::Test
