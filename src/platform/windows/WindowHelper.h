#pragma once

#include "platform/native/NativeHandle.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>

namespace Ostrane::Platform {

// What a desktop capture tool needs of native windows beyond the toolkit:
// the window under a point, window bounds, topmost enforcement, tool windows
// that never take the focus, click-through and the input method. A null
// handle makes every function return at once with false, 0, an empty
// rectangle or empty text. Failures of the windowing system come back only
// through the result. Any thread may call; each talks over its own
// connection.
//
// "Under a point" follows the window manager's stacking list
// (_NET_CLIENT_LIST_STACKING, topmost first; the root's children without a
// window manager) and skips windows whose input region does not hold the
// point, such as click-through overlays. Override-redirect windows (menus,
// tooltips) are not in that list and are never found.
class WindowHelper
{
public:
    WindowHelper() = delete;

    // The part of a window, in its own pixels, that takes the mouse.
    using InputRegionProvider = std::function<QRegion()>;

    static NativeHandle GetTopLevelWindowFromPoint(const QPoint& point);
    // The deepest window under the point: the client window there, then its
    // mapped InputOutput children that hold the point, topmost first.
    static NativeHandle GetWindowFromPointIgnoringWindow(const QPoint& point, NativeHandle ignore);
    static NativeHandle GetTopLevelWindowFromPointIgnoringWindow(const QPoint& point, NativeHandle ignore);
    // The top-level client window that holds hwnd (the one the stacking list
    // names); hwnd itself for a top-level window; 0 when none.
    static NativeHandle GetRootAncestor(NativeHandle hwnd);
    // The frame the window manager draws around it (_NET_FRAME_EXTENTS) or,
    // without one, the window's own rectangle, in root pixels; a
    // client-side-decorated window's invisible shadow margin
    // (_GTK_FRAME_EXTENTS) is left out.
    static QRect GetWindowBounds(NativeHandle hwnd);
    // Cloaked: hidden by an opacity of 0 (see WindowPresentationHelper), or
    // kept mapped by the window manager while minimised (_NET_WM_STATE_HIDDEN)
    // or on another workspace (_NET_WM_DESKTOP).
    static bool IsWindowCloaked(NativeHandle hwnd);
    // The class part of WM_CLASS.
    static QString GetWindowClassName(NativeHandle hwnd);

    // Moves and sizes the window in physical pixels of the X screen, exactly
    // as given: the toolkit scales sizes and maps positions per screen.
    static bool SetWindowBounds(NativeHandle hwnd, const QRect& bounds);

    // _NET_WM_STATE_ABOVE; a window without a window manager is raised
    // instead, and an override-redirect one is put over every window of
    // other clients, below the popups of its own.
    static bool ForceTopmost(NativeHandle hwnd);
    // The window holds _NET_WM_STATE_ABOVE.
    static bool IsTopmost(NativeHandle hwnd);
    // Drops _NET_WM_STATE_ABOVE; ForceTopmost puts it back.
    static bool ClearTopmost(NativeHandle hwnd);
    // Keeps the window above until StopEnforceTopmost or until the window is
    // destroyed: a lost above state is put back at once, and checked every
    // 1000 ms. A window id the server reuses is never raised by a stale guard.
    static void EnforceTopmost(NativeHandle hwnd);
    // The guard of EnforceTopmost alone, for a window already above or about
    // to be mapped above (Qt::WindowStaysOnTopHint): asking again only waits
    // for the server.
    static void GuardTopmost(NativeHandle hwnd);
    static void StopEnforceTopmost(NativeHandle hwnd);
    static bool IsEnforceTopmostActive(NativeHandle hwnd);

    // Puts the window directly below another top-level window (below its
    // frame, for a window the window manager does not manage).
    static bool PlaceBelow(NativeHandle hwnd, NativeHandle above);
    // The window lies somewhere below the other on the screen: the frames
    // that hold them, in the stacking order of the root's children.
    static bool IsBelow(NativeHandle hwnd, NativeHandle above);

    // Kept off the taskbar and pager, never given the focus, optionally
    // click-through, and topmost.
    static void MakeToolWindowNoActivate(NativeHandle hwnd, bool clickThrough);
    // An empty input region: every click goes to the windows below, for the
    // window's life.
    static bool MakeHitTestTransparent(NativeHandle hwnd);
    // The window takes the mouse only inside the provider's region. Calling
    // it again re-reads the region (and replaces the provider) while the
    // region is still ours; when something else set the input region since,
    // it starts over.
    static bool MakeSelectiveHitTestTransparent(NativeHandle hwnd, InputRegionProvider inputRegion);
    // Puts the whole-window input region back, unless something else has
    // set another one since.
    static void ReleaseSelectiveHitTestTransparent(NativeHandle hwnd);
    static void SetWholeWindowClickThrough(NativeHandle hwnd, bool enabled);
    static void SetWindowNoActivate(NativeHandle hwnd, bool enabled);
    // No window-manager decorations; the window is also made topmost.
    static bool DisableWindowChromeEffects(NativeHandle hwnd);
    // The window's input region is empty.
    static bool IsInputTransparentOverlay(NativeHandle hwnd);
    // The window lies inside a frame of the window manager, which reparents
    // it back to the root some time after it is hidden.
    static bool IsFramedByWindowManager(NativeHandle hwnd);
    // Off the taskbar and the pager (the task switchers of this desktop);
    // the window keeps taking the focus. Works before the window is mapped.
    static bool HideFromTaskSwitchers(NativeHandle hwnd);
    // Lets the window manager give the window any whole pixel size: drops the
    // resize step and base size from WM_NORMAL_HINTS (the toolkit asks for
    // steps of its scale factor at fractional scales).
    static bool AllowAnyPixelSize(NativeHandle hwnd);
    // A compositing manager runs, so per-pixel alpha shows.
    static bool HasCompositor();
    // The server's keyboard focus is on the window. A grab elsewhere leaves
    // it there while the toolkit counts the window as deactivated.
    static bool HoldsInputFocus(NativeHandle hwnd);
    // Draws the window into a pixmap of its own that nothing shows, so a
    // window off the screen is exposed, painted and flushed, and the server
    // reads its contents as it will on the screen. False when the server
    // cannot or a compositing manager redirects the window already.
    static bool RedirectOffScreen(NativeHandle hwnd);
    // Back to the screen; nothing when RedirectOffScreen failed.
    static void EndRedirectOffScreen(NativeHandle hwnd);
    // Bits per pixel of the window's visual; 0 on failure.
    static int GetWindowDepth(NativeHandle hwnd);
    // Only this region of the window is drawn; an empty region: all of it.
    static bool SetBoundingRegion(NativeHandle hwnd, const QRegion& region);
    // The same for a window of this process, sent after what the toolkit
    // sent before and before what it sends next (its map, its frames),
    // without waiting for the server.
    static bool SendBoundingRegion(NativeHandle hwnd, const QRegion& region);
    // For a widget of this process: no input-method context.
    static bool DisableIme(NativeHandle hwnd);
    // Client windows topmost first that are mapped, not cloaked and not
    // input-transparent.
    static QList<NativeHandle> EnumerateVisibleTopLevelWindows();
    // Returns once the server has handled every request this process's
    // windows sent (a map, an unmap, a painted frame). A round trip on the
    // toolkit's connection: no event is dispatched meanwhile.
    static void WaitForServer();
};

} // namespace Ostrane::Platform
