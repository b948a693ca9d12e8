#pragma once

#include <xcb/xcb.h>

#include <vector>

namespace Ostrane::Platform::X11 {

// Checked requests sent without waiting for their answers. Checked together
// after a burst, they cost one round trip for all of them: the first check
// waits for the server to answer everything sent before it. Requests never
// checked are discarded with the object, so their errors do not pile up.
class XcbPendingChecks
{
public:
    explicit XcbPendingChecks(xcb_connection_t* connection)
        : m_connection(connection)
    {}
    ~XcbPendingChecks() { Discard(); }
    XcbPendingChecks(const XcbPendingChecks&) = delete;
    XcbPendingChecks& operator=(const XcbPendingChecks&) = delete;

    void Add(xcb_void_cookie_t cookie) { m_cookies.push_back(cookie); }
    // True when the server took every request added since the last check.
    bool CheckAll();
    void Discard();

private:
    xcb_connection_t* m_connection;
    std::vector<xcb_void_cookie_t> m_cookies;
};

} // namespace Ostrane::Platform::X11
