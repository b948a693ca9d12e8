#include "platform/x11/X11KeyGrab.h"

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"

#include <QList>

namespace Ostrane::Platform::X11 {
namespace {

QList<uint16_t> LockVariants(const X11Chord& chord)
{
    QList<uint16_t> variants{0};
    for (uint16_t bit = 1; bit != 0; bit = static_cast<uint16_t>(bit << 1)) {
        if (!(chord.LockBits & bit))
            continue;
        const qsizetype count = variants.size();
        for (qsizetype i = 0; i < count; ++i)
            variants.append(static_cast<uint16_t>(variants.at(i) | bit));
    }
    return variants;
}

} // namespace

quint32 X11KeyGrab::Grab(XcbConnection& connection, const X11Chord& chord)
{
    xcb_connection_t* raw = connection.Raw();
    QList<xcb_void_cookie_t> cookies;
    const QList<uint16_t> variants = LockVariants(chord);
    for (const xcb_keycode_t keycode : chord.Keycodes) {
        for (const uint16_t variant : variants)
            cookies.append(xcb_grab_key_checked(raw, 1, connection.Root(), chord.Modifiers | variant, keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    quint32 failure = 0;
    for (const xcb_void_cookie_t cookie : cookies) {
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(raw, cookie));
        if (error && failure == 0)
            failure = error->error_code;
    }
    if (failure == 0)
        failure = connection.ConnectionError();
    if (failure != 0)
        Ungrab(connection, chord);
    return failure;
}

void X11KeyGrab::Ungrab(XcbConnection& connection, const X11Chord& chord)
{
    // Ungrabbing a variant another client holds does not touch that grab.
    for (const xcb_keycode_t keycode : chord.Keycodes) {
        for (const uint16_t variant : LockVariants(chord))
            xcb_ungrab_key(connection.Raw(), keycode, connection.Root(), chord.Modifiers | variant);
    }
    xcb_flush(connection.Raw());
}

bool X11KeyGrab::EnableDetectableAutoRepeat(XcbConnection& connection)
{
    if (!connection.HasExtension(XcbExtension::Xkb))
        return false;
    xcb_connection_t* raw = connection.Raw();
    const XcbReply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
        raw, xcb_xkb_use_extension(raw, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!use || !use->supported)
        return false;
    const XcbReply<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
        raw,
        xcb_xkb_per_client_flags(raw, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                 XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));
    return flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
}

} // namespace Ostrane::Platform::X11
