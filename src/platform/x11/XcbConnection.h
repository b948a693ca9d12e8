#pragma once

#include "platform/x11/XcbExtension.h"

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

#include <array>
#include <memory>
#include <optional>

namespace Ostrane::Platform::X11 {

// One client connection to the X server, owned by one thread. Extensions and
// atoms are looked up lazily and remembered for the connection's lifetime.
class XcbConnection
{
public:
    // Connects to $DISPLAY. On failure returns null and sets error to the
    // NativeMethods code of the connection error.
    static std::unique_ptr<XcbConnection> Open(quint32& error);

    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* Raw() const { return m_connection; }
    xcb_screen_t* Screen() const { return m_screen; }
    xcb_window_t Root() const { return m_screen->root; }
    // The number of the screen of $DISPLAY.
    int ScreenNumber() const { return m_screenNumber; }
    int FileDescriptor() const { return xcb_get_file_descriptor(m_connection); }

    // 0 while the connection is healthy, else the NativeMethods error code.
    quint32 ConnectionError() const;

    // Whether the server has the extension; asked once per connection.
    bool HasExtension(XcbExtension extension);
    // The server's RandR version as major * 100 + minor; 0 without RandR.
    int RandrVersion();

    // The atom of name, created when missing; 0 on failure.
    xcb_atom_t Atom(const QByteArray& name);

private:
    XcbConnection(xcb_connection_t* connection, xcb_screen_t* screen, int screenNumber);

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen;
    int m_screenNumber;
    std::array<std::optional<bool>, XcbExtensionCount> m_extensions;
    std::optional<int> m_randrVersion;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};

} // namespace Ostrane::Platform::X11
