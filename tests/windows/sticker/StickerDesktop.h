#pragma once

#include "platform/x11/ToolkitConnection.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// What the X server and the window manager say about a window, read with the
// desktop's own tools.
namespace StickerDesktop {

using Tamrix::Test::RootPixel;
using Tamrix::Test::WaitForRootColour;

// The colour of the test pictures.
inline const QColor Ink(0xE0, 0x30, 0x50);

// The desktop as the compositor draws it, from a corner no test window
// covers. A window's place shows it once the compositor has handled the
// window's going; the server alone clears that place to its own colour.
inline QColor DesktopPixel()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return RootPixel(screen.right(), screen.bottom());
}

inline QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Ink);
    return image;
}

// Events the X server has already sent are read and handled.
inline void Settle()
{
    Ostrane::Platform::X11::ToolkitConnection::Sync();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

inline bool MouseTo(int x, int y)
{
    return Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
}

// Xft.dpi must be on the root before the toolkit starts: it fixes the
// device pixel ratio once.
inline void SetXftDpi(const char* resources)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING,
                            8, uint32_t(std::strlen(resources)), resources);
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

inline QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString Property(quintptr window, const QString& property)
{
    return Run(u"xprop"_qs, {u"-id"_qs, QString::number(window), property});
}

inline QString RootProperty(const QString& property)
{
    return Run(u"xprop"_qs, {u"-root"_qs, property});
}

// A field of xwininfo, such as "Depth" or "Width".
inline int WindowInfo(quintptr window, const QString& field)
{
    const QString info = Run(u"xwininfo"_qs, {u"-id"_qs, QString::number(window)});
    for (const QString& line : info.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(field + u':'))
            return trimmed.mid(field.size() + 1).trimmed().toInt();
    }
    return -1;
}

inline bool IsActive(quintptr window)
{
    const QString active = RootProperty(u"_NET_ACTIVE_WINDOW"_qs);
    const qsizetype hash = active.indexOf(u'#');
    bool ok = false;
    QString hex = hash < 0 ? QString() : active.mid(hash + 1).trimmed();
    if (hex.startsWith(u"0x"_qs))
        hex = hex.mid(2);
    const quintptr id = hex.toULongLong(&ok, 16);
    return ok && id == window;
}

} // namespace StickerDesktop
