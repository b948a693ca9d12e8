#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <xcb/xcb.h>

#include <array>
#include <optional>

namespace Ostrane::Platform::X11 {

class XcbConnection;
class XcbPendingChecks;

// The window requests the window helpers are made of, on one connection.
// Requests that change a window are checked, so a change has reached the
// server when the call returns (another connection, such as the toolkit's,
// sees it at once).
class X11WindowOps
{
public:
    X11WindowOps() = delete;

    static bool Exists(XcbConnection& connection, xcb_window_t window);
    static bool IsViewable(XcbConnection& connection, xcb_window_t window);
    // The window's outer rectangle in root coordinates; empty on failure.
    static QRect RootGeometry(XcbConnection& connection, xcb_window_t window);
    // The rectangle with the frame the window manager draws around it
    // (_NET_FRAME_EXTENTS), else the window's own, without the invisible
    // shadow margin a client-side-decorated window draws inside its own
    // rectangle (_GTK_FRAME_EXTENTS); empty on failure.
    static QRect FrameBounds(XcbConnection& connection, xcb_window_t window);
    // The topmost mapped InputOutput child of window whose rectangle holds
    // the point (root coordinates); 0 when none.
    static xcb_window_t ChildAt(XcbConnection& connection, xcb_window_t window, const QPoint& point);
    // The client window (one with WM_STATE, as the window manager lists it)
    // that holds window, or the top-level below the root without a window
    // manager; window itself for a client; 0 on failure.
    static xcb_window_t ClientAncestor(XcbConnection& connection, xcb_window_t window);
    // Client windows bottom to top; none without a window manager that
    // keeps the list.
    static std::optional<QList<xcb_window_t>> ClientListStacking(XcbConnection& connection);
    // Root children bottom to top, mapped to their client windows.
    static QList<xcb_window_t> TopLevelsByQueryTree(XcbConnection& connection);
    // The class part of WM_CLASS.
    static QString ClassName(XcbConnection& connection, xcb_window_t window);

    // The 32-bit values of a property of any type; empty when it is missing.
    static QList<quint32> Property32(XcbConnection& connection, xcb_window_t window, const QByteArray& property);
    static QList<xcb_atom_t> NetWmState(XcbConnection& connection, xcb_window_t window);
    // Through the window manager when it manages the window, else straight in
    // the property, where it reads it when the window is mapped.
    static bool ChangeNetWmState(XcbConnection& connection, xcb_window_t window, bool add,
                                 const QList<QByteArray>& states);
    static bool Raise(XcbConnection& connection, xcb_window_t window);
    // Restacks the window directly above a sibling of it.
    static bool StackAbove(XcbConnection& connection, xcb_window_t window, xcb_window_t sibling);
    // Restacks the window directly below another top-level: through the
    // window manager (_NET_RESTACK_WINDOW) when it manages both, else as a
    // sibling configure.
    static bool StackBelow(XcbConnection& connection, xcb_window_t window, xcb_window_t sibling);
    // The child of the root that holds window (its frame, when managed);
    // 0 on failure.
    static xcb_window_t RootChildAncestor(XcbConnection& connection, xcb_window_t window);
    // Moves and sizes the window in root pixels, as the server takes them.
    static bool SetGeometry(XcbConnection& connection, xcb_window_t window, const QRect& rect);
    // The root's own children bottom to top, frames and unmanaged windows as they are.
    static QList<xcb_window_t> RootChildren(XcbConnection& connection);
    // For an unmanaged window: restacked directly over the highest window of
    // another client above it, and the windows of its own client that were
    // above it (tooltips, menus, dialogs) put back above it in their order.
    static bool RaiseOverOtherClients(XcbConnection& connection, xcb_window_t window);
    // Windows made by one client share the bits outside the server's id mask.
    static bool SameClient(XcbConnection& connection, xcb_window_t first, xcb_window_t second);
    static bool IsOverrideRedirect(XcbConnection& connection, xcb_window_t window);
    // How a window is put above the others: an unmanaged one over the other
    // clients' windows, one without a window manager that keeps a stacking
    // list by a plain raise, else through the above state. One round trip.
    enum class TopmostRoute
    {
        OverClients,
        Raise,
        AboveState,
    };
    static TopmostRoute RouteToTop(XcbConnection& connection, xcb_window_t window);
    static bool SetAtomProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property,
                                const QList<QByteArray>& values);
    static bool SetCardinalProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property,
                                    const QList<quint32>& values);
    // 32-bit values under a type of their own: window managers read some
    // properties (_MOTIF_WM_HINTS) only with their own type.
    static bool SetTypedProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property,
                                 const QByteArray& type, const QList<quint32>& values);
    static bool DeleteProperty(XcbConnection& connection, xcb_window_t window, const QByteArray& property);
    // WM_HINTS input: whether the window manager may give it the focus.
    static bool SetAcceptsFocus(XcbConnection& connection, xcb_window_t window, bool accepts);
    static std::optional<bool> AcceptsFocus(XcbConnection& connection, xcb_window_t window);

    // The input region (X Shape); the empty region lets every click through.
    static bool SetInputRegion(XcbConnection& connection, xcb_window_t window, const QRegion& region);
    // The bounding region (X Shape): what of the window is drawn at all;
    // an empty region resets it to the whole window.
    static bool SetBoundingRegion(XcbConnection& connection, xcb_window_t window, const QRegion& region);
    // The same request without waiting: checked later with the others of
    // a burst. False, and nothing sent, without the Shape extension.
    static bool QueueBoundingRegion(XcbConnection& connection, xcb_window_t window, const QRegion& region,
                                    XcbPendingChecks& pending);
    // A region as the rectangles of an X Shape request.
    static QList<xcb_rectangle_t> ShapeRectangles(const QRegion& region);
    // For a window just made, without waiting: WM_CLASS (instance and class
    // both wmClass), never focused, and an empty input region.
    static void QueuePassiveSetup(XcbConnection& connection, xcb_window_t window, const QByteArray& wmClass,
                                  XcbPendingChecks& pending);
    // Bits per pixel of the window's visual; 0 on failure.
    static int Depth(XcbConnection& connection, xcb_window_t window);
    // Back to the default input region: the whole window.
    static bool ResetInputRegion(XcbConnection& connection, xcb_window_t window);
    static std::optional<QList<QRect>> InputRectangles(XcbConnection& connection, xcb_window_t window);

    // A compositing manager owns _NET_WM_CM_S<screen>.
    static bool HasCompositor(XcbConnection& connection);
    static bool SendRootMessage(XcbConnection& connection, xcb_window_t window, const QByteArray& type,
                                const std::array<quint32, 5>& data);
};

} // namespace Ostrane::Platform::X11
