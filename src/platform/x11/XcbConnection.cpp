#include "platform/x11/XcbConnection.h"

#include "platform/native/NativeError.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XcbXkb.h"

#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace Ostrane::Platform::X11 {
namespace {

xcb_extension_t* ExtensionId(XcbExtension extension)
{
    switch (extension) {
    case XcbExtension::RandR:
        return &xcb_randr_id;
    case XcbExtension::XInput:
        return &xcb_input_id;
    case XcbExtension::XTest:
        return &xcb_test_id;
    case XcbExtension::Shm:
        return &xcb_shm_id;
    case XcbExtension::XFixes:
        return &xcb_xfixes_id;
    case XcbExtension::Shape:
        return &xcb_shape_id;
    case XcbExtension::Xkb:
        return &xcb_xkb_id;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<XcbConnection> XcbConnection::Open(quint32& error)
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (const int failure = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error = NativeError::ConnectionBase + static_cast<quint32>(failure);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem <= 0 || !screens.data) {
        xcb_disconnect(connection);
        error = NativeError::ConnectionBase + XCB_CONN_CLOSED_INVALID_SCREEN;
        return nullptr;
    }
    error = NativeError::Success;
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, screens.data, screenNumber));
}

XcbConnection::XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber)
    : m_connection(connection)
    , m_screen(screen)
    , m_screenNumber(screenNumber)
{}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

quint32 XcbConnection::ConnectionError() const
{
    const int failure = xcb_connection_has_error(m_connection);
    return failure == 0 ? NativeError::Success : NativeError::ConnectionBase + static_cast<quint32>(failure);
}

bool XcbConnection::HasExtension(XcbExtension extension)
{
    auto& known = m_extensions[static_cast<size_t>(extension)];
    if (!known) {
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_connection, ExtensionId(extension));
        known = data && data->present;
    }
    return *known;
}

int XcbConnection::RandrVersion()
{
    if (!m_randrVersion) {
        m_randrVersion = 0;
        if (HasExtension(XcbExtension::RandR)) {
            const XcbReply<xcb_randr_query_version_reply_t> reply(
                xcb_randr_query_version_reply(m_connection, xcb_randr_query_version(m_connection, 1, 6), nullptr));
            if (reply)
                m_randrVersion = static_cast<int>(reply->major_version * 100 + reply->minor_version);
        }
    }
    return *m_randrVersion;
}

xcb_atom_t XcbConnection::Atom(const QByteArray& name)
{
    const auto known = m_atoms.constFind(name);
    if (known != m_atoms.cend())
        return *known;
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    m_atoms.insert(name, reply->atom);
    return reply->atom;
}

} // namespace Ostrane::Platform::X11
