#include "platform/x11/XcbPendingChecks.h"

#include "platform/x11/XcbReply.h"

namespace Ostrane::Platform::X11 {

bool XcbPendingChecks::CheckAll()
{
    bool taken = true;
    // Every cookie is checked, also after a refusal, to take its answer off
    // the connection.
    for (const xcb_void_cookie_t cookie : m_cookies) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        taken = taken && !error;
    }
    m_cookies.clear();
    return taken && xcb_connection_has_error(m_connection) == 0;
}

void XcbPendingChecks::Discard()
{
    for (const xcb_void_cookie_t cookie : m_cookies)
        xcb_discard_reply(m_connection, cookie.sequence);
    m_cookies.clear();
}

} // namespace Ostrane::Platform::X11
