#include "platform/windows/WindowHelper.h"

#include "platform/native/NativeMethods.h"
#include "platform/x11/NetWmStateEchoes.h"
#include "platform/x11/ToolkitConnection.h"
#include "platform/x11/TopmostGuards.h"
#include "platform/x11/X11CompositorWatch.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QGuiApplication>
#include <QHash>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/composite.h>

#include <mutex>

namespace Ostrane::Platform {

using X11::X11WindowOps;

namespace {

constexpr quint32 MotifHintsDecorations = 2;

xcb_window_t Id(NativeHandle handle)
{
    return static_cast<xcb_window_t>(handle);
}

// The calling thread's connection, after the toolkit's requests have reached
// the server.
X11::XcbConnection* Connection()
{
    X11::ToolkitConnection::Sync();
    return NativeMethods::ThreadConnection();
}

// Selective input regions we applied, to tell them from one set since by
// someone else.
struct SelectiveEntry
{
    WindowHelper::InputRegionProvider Provider;
    QList<QRect> Applied;
};

std::mutex g_selectiveLock;
QHash<NativeHandle, SelectiveEntry> g_selective;

bool TakesPointerAt(X11::XcbConnection& connection, xcb_window_t window, const QPoint& point)
{
    if (!X11WindowOps::IsViewable(connection, window))
        return false;
    if (!X11WindowOps::FrameBounds(connection, window).contains(point))
        return false;
    // The frame the window manager draws takes the mouse for the window.
    const QRect client = X11WindowOps::RootGeometry(connection, window);
    const auto input = X11WindowOps::InputRectangles(connection, window);
    if (!input || !client.contains(point))
        return true;
    const QPoint local = point - client.topLeft();
    return std::any_of(input->cbegin(), input->cend(), [&](const QRect& rect) { return rect.contains(local); });
}

QList<xcb_window_t> TopDown(X11::XcbConnection& connection)
{
    // The tree walk asks the server about every child of the root: only
    // without a window manager's list.
    std::optional<QList<xcb_window_t>> stacking = X11WindowOps::ClientListStacking(connection);
    QList<xcb_window_t> windows = stacking ? *std::move(stacking) : X11WindowOps::TopLevelsByQueryTree(connection);
    std::reverse(windows.begin(), windows.end());
    return windows;
}

NativeHandle WindowAt(const QPoint& point, NativeHandle ignore)
{
    X11::XcbConnection* connection = Connection();
    if (!connection)
        return 0;
    for (const xcb_window_t window : TopDown(*connection)) {
        if (window != Id(ignore) && TakesPointerAt(*connection, window, point))
            return window;
    }
    return 0;
}

// A window on every workspace has this desktop number.
constexpr quint32 AllDesktops = 0xFFFFFFFF;

bool CloakedOn(X11::XcbConnection& connection, xcb_window_t window)
{
    const QList<quint32> opacity =
        X11WindowOps::Property32(connection, window, QByteArrayLiteral("_NET_WM_WINDOW_OPACITY"));
    if (!opacity.isEmpty() && opacity.first() == 0)
        return true;
    // Window managers keep minimised windows and those of other workspaces
    // mapped: neither is on screen.
    if (X11WindowOps::NetWmState(connection, window)
            .contains(connection.Atom(QByteArrayLiteral("_NET_WM_STATE_HIDDEN"))))
        return true;
    const QList<quint32> desktop = X11WindowOps::Property32(connection, window, QByteArrayLiteral("_NET_WM_DESKTOP"));
    if (desktop.isEmpty() || desktop.first() == AllDesktops)
        return false;
    const QList<quint32> current =
        X11WindowOps::Property32(connection, connection.Root(), QByteArrayLiteral("_NET_CURRENT_DESKTOP"));
    return !current.isEmpty() && current.first() != desktop.first();
}

bool InputTransparentOn(X11::XcbConnection& connection, xcb_window_t window)
{
    const auto input = X11WindowOps::InputRectangles(connection, window);
    return input && input->isEmpty();
}

// Set on a window of ours once HideFromTaskSwitchers has marked it.
constexpr char MarkedSkipTaskSwitchers[] = "ostraneMarkedSkipTaskSwitchers";

// A window of this process, seen from its own UI thread.
QWindow* OwnWindow(NativeHandle hwnd)
{
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return nullptr;
    const QWindowList windows = QGuiApplication::allWindows();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [hwnd](QWindow* window) {
        return window->handle() && static_cast<NativeHandle>(window->winId()) == hwnd;
    });
    return found == windows.cend() ? nullptr : *found;
}

// The focus hint; a window of ours also gets the toolkit flag, without
// which the toolkit would take the focus when the window manager offers it.
void SetAcceptsFocus(X11::XcbConnection& connection, NativeHandle hwnd, bool accepts)
{
    if (QWindow* own = OwnWindow(hwnd))
        own->setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    X11WindowOps::SetAcceptsFocus(connection, Id(hwnd), accepts);
}

// Window-manager-placed windows keep their topmost band through the above
// state, so the helpers that float a window end with it, on the connection
// they already brought up to date with the toolkit's requests.
bool FloatAbove(X11::XcbConnection& connection, NativeHandle hwnd)
{
    switch (X11WindowOps::RouteToTop(connection, Id(hwnd))) {
    case X11WindowOps::TopmostRoute::OverClients:
        return X11WindowOps::RaiseOverOtherClients(connection, Id(hwnd));
    case X11WindowOps::TopmostRoute::Raise:
        return X11WindowOps::Raise(connection, Id(hwnd));
    case X11WindowOps::TopmostRoute::AboveState:
        break;
    }
    return X11WindowOps::ChangeNetWmState(connection, Id(hwnd), true, {QByteArrayLiteral("_NET_WM_STATE_ABOVE")});
}

} // namespace

NativeHandle WindowHelper::GetTopLevelWindowFromPoint(const QPoint& point)
{
    return WindowAt(point, 0);
}

NativeHandle WindowHelper::GetWindowFromPointIgnoringWindow(const QPoint& point, NativeHandle ignore)
{
    const NativeHandle client = WindowAt(point, ignore);
    X11::XcbConnection* connection = client ? Connection() : nullptr;
    if (!connection)
        return client;
    // Deeper nesting than this is not a real window tree.
    constexpr int MaxDepth = 64;
    xcb_window_t deepest = Id(client);
    for (int depth = 0; depth < MaxDepth; ++depth) {
        const xcb_window_t child = X11WindowOps::ChildAt(*connection, deepest, point);
        if (child == 0 || child == Id(ignore))
            break;
        deepest = child;
    }
    return deepest;
}

NativeHandle WindowHelper::GetRootAncestor(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection ? X11WindowOps::ClientAncestor(*connection, Id(hwnd)) : 0;
}

NativeHandle WindowHelper::GetTopLevelWindowFromPointIgnoringWindow(const QPoint& point, NativeHandle ignore)
{
    // Top-level client windows are the only native windows here.
    return WindowAt(point, ignore);
}

QRect WindowHelper::GetWindowBounds(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return {};
    const QRect bounds = X11WindowOps::FrameBounds(*connection, Id(hwnd));
    return bounds.width() > 0 && bounds.height() > 0 ? bounds : QRect();
}

bool WindowHelper::IsWindowCloaked(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && CloakedOn(*connection, Id(hwnd));
}

QString WindowHelper::GetWindowClassName(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection ? X11WindowOps::ClassName(*connection, Id(hwnd)) : QString();
}

bool WindowHelper::SetWindowBounds(NativeHandle hwnd, const QRect& bounds)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && X11WindowOps::SetGeometry(*connection, Id(hwnd), bounds);
}

bool WindowHelper::ForceTopmost(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && FloatAbove(*connection, hwnd);
}

bool WindowHelper::IsTopmost(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && X11WindowOps::NetWmState(*connection, Id(hwnd))
                             .contains(connection->Atom(QByteArrayLiteral("_NET_WM_STATE_ABOVE")));
}

bool WindowHelper::PlaceBelow(NativeHandle hwnd, NativeHandle above)
{
    X11::XcbConnection* connection = hwnd && above ? Connection() : nullptr;
    return connection && X11WindowOps::StackBelow(*connection, Id(hwnd), Id(above));
}

bool WindowHelper::IsBelow(NativeHandle hwnd, NativeHandle above)
{
    X11::XcbConnection* connection = hwnd && above ? Connection() : nullptr;
    if (!connection)
        return false;
    // The root's children, bottom to top, hold managed frames and unmanaged
    // windows alike.
    const QList<xcb_window_t> stacking = X11WindowOps::RootChildren(*connection);
    const qsizetype below = stacking.indexOf(X11WindowOps::RootChildAncestor(*connection, Id(hwnd)));
    const qsizetype top = stacking.indexOf(X11WindowOps::RootChildAncestor(*connection, Id(above)));
    return below >= 0 && top >= 0 && below < top;
}

bool WindowHelper::ClearTopmost(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection &&
           X11WindowOps::ChangeNetWmState(*connection, Id(hwnd), false, {QByteArrayLiteral("_NET_WM_STATE_ABOVE")});
}

void WindowHelper::EnforceTopmost(NativeHandle hwnd)
{
    if (!hwnd || X11::TopmostGuards::Contains(hwnd))
        return;
    ForceTopmost(hwnd);
    GuardTopmost(hwnd);
}

void WindowHelper::GuardTopmost(NativeHandle hwnd)
{
    if (!hwnd || X11::TopmostGuards::Contains(hwnd))
        return;
    try {
        X11::TopmostGuards::Add(hwnd);
    } catch (...) {
        // No guard: the pump did not answer in time.
    }
}

void WindowHelper::StopEnforceTopmost(NativeHandle hwnd)
{
    if (hwnd)
        X11::TopmostGuards::Remove(hwnd);
}

bool WindowHelper::IsEnforceTopmostActive(NativeHandle hwnd)
{
    return hwnd && X11::TopmostGuards::Contains(hwnd);
}

void WindowHelper::MakeToolWindowNoActivate(NativeHandle hwnd, bool clickThrough)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return;
    X11WindowOps::ChangeNetWmState(
        *connection, Id(hwnd), true,
        {QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR"), QByteArrayLiteral("_NET_WM_STATE_SKIP_PAGER")});
    SetAcceptsFocus(*connection, hwnd, false);
    if (clickThrough)
        X11WindowOps::SetInputRegion(*connection, Id(hwnd), QRegion());
    FloatAbove(*connection, hwnd);
}

bool WindowHelper::MakeHitTestTransparent(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && X11WindowOps::SetInputRegion(*connection, Id(hwnd), QRegion());
}

bool WindowHelper::MakeSelectiveHitTestTransparent(NativeHandle hwnd, InputRegionProvider inputRegion)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection || !inputRegion)
        return false;
    const QRegion region = inputRegion();
    const std::lock_guard guard(g_selectiveLock);
    if (!X11WindowOps::SetInputRegion(*connection, Id(hwnd), region)) {
        g_selective.remove(hwnd);
        return false;
    }
    // What the server keeps may be merged or reordered: remember its form.
    g_selective.insert(hwnd,
                       SelectiveEntry{std::move(inputRegion),
                                      X11WindowOps::InputRectangles(*connection, Id(hwnd)).value_or(QList<QRect>{})});
    return true;
}

void WindowHelper::ReleaseSelectiveHitTestTransparent(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return;
    const std::lock_guard guard(g_selectiveLock);
    const auto entry = g_selective.constFind(hwnd);
    if (entry == g_selective.cend())
        return;
    const QList<QRect> applied = entry->Applied;
    g_selective.erase(entry);
    if (X11WindowOps::InputRectangles(*connection, Id(hwnd)) == applied)
        X11WindowOps::ResetInputRegion(*connection, Id(hwnd));
}

void WindowHelper::SetWholeWindowClickThrough(NativeHandle hwnd, bool enabled)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return;
    if (enabled)
        X11WindowOps::SetInputRegion(*connection, Id(hwnd), QRegion());
    else
        X11WindowOps::ResetInputRegion(*connection, Id(hwnd));
    FloatAbove(*connection, hwnd);
}

void WindowHelper::SetWindowNoActivate(NativeHandle hwnd, bool enabled)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return;
    SetAcceptsFocus(*connection, hwnd, !enabled);
    FloatAbove(*connection, hwnd);
}

bool WindowHelper::DisableWindowChromeEffects(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return false;
    // Motif hints: flags (decorations given), functions, decorations (none),
    // input mode, status.
    // Typed as the hints themselves: openbox ignores them typed CARDINAL.
    const QByteArray motifHints = QByteArrayLiteral("_MOTIF_WM_HINTS");
    const bool set = X11WindowOps::SetTypedProperty(*connection, Id(hwnd), motifHints, motifHints,
                                                    {MotifHintsDecorations, 0, 0, 0, 0});
    FloatAbove(*connection, hwnd);
    return set;
}

bool WindowHelper::IsInputTransparentOverlay(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && InputTransparentOn(*connection, Id(hwnd));
}

bool WindowHelper::IsFramedByWindowManager(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return false;
    const xcb_window_t top = X11WindowOps::RootChildAncestor(*connection, Id(hwnd));
    return top != 0 && top != Id(hwnd);
}

bool WindowHelper::HideFromTaskSwitchers(NativeHandle hwnd)
{
    const QByteArray skipTaskbar = QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR");
    const QByteArray skipPager = QByteArrayLiteral("_NET_WM_STATE_SKIP_PAGER");
    QWindow* own = hwnd ? OwnWindow(hwnd) : nullptr;
    // Once marked, a window may hold the states from before: they are read
    // and merged from then on, so that none is listed twice.
    const bool markedBefore = own != nullptr && own->property(MarkedSkipTaskSwitchers).toBool();
    if (own != nullptr)
        own->setProperty(MarkedSkipTaskSwitchers, true);
    // A window of ours about to be mapped takes the states through the
    // toolkit's connection, which maps it with them: no wait for the
    // toolkit's requests, no look for the window manager's hold on the window
    // and no checked write. The first time nothing of ours is there yet, so
    // the states are appended without waiting for a read of them.
    if (own != nullptr && !own->isVisible()) {
        if (X11::XcbConnection* atoms = NativeMethods::ThreadConnection()) {
            const xcb_atom_t netWmState = atoms->Atom(QByteArrayLiteral("_NET_WM_STATE"));
            const QList<xcb_atom_t> states{atoms->Atom(skipTaskbar), atoms->Atom(skipPager)};
            if (markedBefore)
                return X11::ToolkitConnection::AddNetWmStates(Id(hwnd), netWmState, states);
            X11::NetWmStateEchoes::ExpectBeforeFirstMap(*own);
            return X11::ToolkitConnection::AppendNetWmStates(Id(hwnd), netWmState, states);
        }
    }
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && X11WindowOps::ChangeNetWmState(*connection, Id(hwnd), true, {skipTaskbar, skipPager});
}

bool WindowHelper::AllowAnyPixelSize(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return false;
    constexpr quint32 resizeIncrement = 1u << 6;
    constexpr quint32 baseSize = 1u << 8;
    QList<quint32> hints = X11WindowOps::Property32(*connection, Id(hwnd), QByteArrayLiteral("WM_NORMAL_HINTS"));
    if (hints.isEmpty() || (hints.first() & (resizeIncrement | baseSize)) == 0)
        return true;
    hints[0] &= ~(resizeIncrement | baseSize);
    const xcb_atom_t atom = connection->Atom(QByteArrayLiteral("WM_NORMAL_HINTS"));
    const xcb_atom_t type = connection->Atom(QByteArrayLiteral("WM_SIZE_HINTS"));
    const xcb_void_cookie_t cookie =
        xcb_change_property_checked(connection->Raw(), XCB_PROP_MODE_REPLACE, Id(hwnd), atom, type, 32,
                                    static_cast<uint32_t>(hints.size()), hints.constData());
    const X11::XcbReply<xcb_generic_error_t> error(xcb_request_check(connection->Raw(), cookie));
    return !error;
}

void WindowHelper::WaitForServer()
{
    X11::ToolkitConnection::Sync();
}

bool WindowHelper::HoldsInputFocus(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? NativeMethods::ThreadConnection() : nullptr;
    if (!connection)
        return false;
    xcb_connection_t* raw = connection->Raw();
    const X11::XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
    return focus && focus->focus == Id(hwnd);
}

bool WindowHelper::HasCompositor()
{
    // Asked as many windows show: the process's watch answers without
    // asking the server.
    if (X11::X11CompositorWatch* watch = X11::X11CompositorWatch::Instance())
        return watch->HasCompositor();
    X11::XcbConnection* connection = NativeMethods::ThreadConnection();
    return connection && X11WindowOps::HasCompositor(*connection);
}

bool WindowHelper::RedirectOffScreen(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return false;
    xcb_connection_t* raw = connection->Raw();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(raw, &xcb_composite_id);
    if (!extension || !extension->present)
        return false;
    // The extension answers only a client that asked for its version.
    const X11::XcbReply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
        raw, xcb_composite_query_version(raw, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION), nullptr));
    if (!version)
        return false;
    // A compositing manager's own redirection makes this fail (BadAccess).
    const X11::XcbReply<xcb_generic_error_t> error(
        xcb_request_check(raw, xcb_composite_redirect_window_checked(raw, Id(hwnd), XCB_COMPOSITE_REDIRECT_MANUAL)));
    return !error;
}

void WindowHelper::EndRedirectOffScreen(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return;
    xcb_connection_t* raw = connection->Raw();
    const X11::XcbReply<xcb_generic_error_t> error(
        xcb_request_check(raw, xcb_composite_unredirect_window_checked(raw, Id(hwnd), XCB_COMPOSITE_REDIRECT_MANUAL)));
}

int WindowHelper::GetWindowDepth(NativeHandle hwnd)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection ? X11WindowOps::Depth(*connection, Id(hwnd)) : 0;
}

bool WindowHelper::SetBoundingRegion(NativeHandle hwnd, const QRegion& region)
{
    X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    return connection && X11WindowOps::SetBoundingRegion(*connection, Id(hwnd), region);
}

bool WindowHelper::SendBoundingRegion(NativeHandle hwnd, const QRegion& region)
{
    return X11::ToolkitConnection::SendBoundingRegion(Id(hwnd), region);
}

bool WindowHelper::DisableIme(NativeHandle hwnd)
{
    QWidget* widget = hwnd ? QWidget::find(static_cast<WId>(hwnd)) : nullptr;
    if (!widget)
        return false;
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    return true;
}

QList<NativeHandle> WindowHelper::EnumerateVisibleTopLevelWindows()
{
    QList<NativeHandle> windows;
    X11::XcbConnection* connection = Connection();
    if (!connection)
        return windows;
    for (const xcb_window_t window : TopDown(*connection)) {
        if (X11WindowOps::IsViewable(*connection, window) && !CloakedOn(*connection, window) &&
            !InputTransparentOn(*connection, window))
            windows.append(window);
    }
    return windows;
}

} // namespace Ostrane::Platform
