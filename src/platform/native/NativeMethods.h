#pragma once

#include "platform/native/NativeHandle.h"
#include "platform/x11/XcbExtension.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <optional>

namespace Ostrane::Platform {

namespace X11 {
class XcbConnection;
}

// One monitor as the windowing system describes it: its rectangle and work
// area in physical pixels of the X screen, flags (bit 0: primary), its name
// and the RandR outputs that show it.
struct MonitorInfoEx
{
    QRect Monitor;
    QRect Work;
    quint32 Flags = 0;
    QString DeviceName;
    QList<quint32> Outputs;
};

// The one table of windowing-system calls that several classes share. Calls
// hold no logic and never throw: a failure comes back as the call's result
// (false, 0, an empty optional) with its code in the calling thread's last
// error slot, which each call clears first (see NativeError.h).
//
// Every thread talks to the X server over a connection of its own, opened at
// its first call and kept until CloseThreadConnection or the thread's end; a
// message-only window's pump thread waits on that same connection, so what a
// call selects or grabs from a work item reports back there. Extensions are
// probed when a call first needs one: a server without it fails only the
// calls that need it.
//
// Reporting a failure: read the code right after the call, before any other
// call, and show FailureText(call, code). New entries keep this form (see
// BeginCall and Succeeded in x11/NativeMethods.cpp).
class NativeMethods
{
public:
    NativeMethods() = delete;

    static constexpr int SmXVirtualScreen = 76;
    static constexpr int SmYVirtualScreen = 77;
    static constexpr int SmCxVirtualScreen = 78;
    static constexpr int SmCyVirtualScreen = 79;
    static constexpr quint32 MonitorInfoFlagPrimary = 1;

    // ---- last error
    static quint32 GetLastError();
    static void SetLastError(quint32 code);
    // "<call> 失败，错误码：<code>"
    static QString FailureText(QStringView call, quint32 code);

    // ---- connection of the calling thread
    // Null (last error set) when there is no display or the connection broke.
    static X11::XcbConnection* ThreadConnection();
    static void CloseThreadConnection();
    static bool HasExtension(X11::XcbExtension extension);
    static bool Flush();

    // ---- atoms and properties
    static xcb_atom_t InternAtom(const QByteArray& name);
    // Empty optional when the property is missing (last error 0) or the call failed.
    static std::optional<QList<quint32>> GetPropertyCardinals(xcb_window_t window, const QByteArray& property);
    static std::optional<QByteArray> GetPropertyText(xcb_window_t window, const QByteArray& property);

    // ---- windows
    // An unmapped input-only window of the calling thread's connection, its
    // WM_CLASS set to className; 0 on failure.
    static NativeHandle CreateMessageWindow(const QString& className);
    static bool DestroyWindow(NativeHandle window);

    // ---- window geometry and the foreground, in physical pixels
    static constexpr quint32 SwpNoSize = 0x1;
    static constexpr quint32 SwpNoMove = 0x2;
    static constexpr quint32 SwpNoZOrder = 0x4;
    static constexpr quint32 SwpNoActivate = 0x10;
    static constexpr quint32 SwpFrameChanged = 0x20;
    // How long SetWindowPos waits for the window manager's answer.
    static constexpr int SetWindowPosWaitMs = 250;
    // The window's outer rectangle in root coordinates.
    static bool GetWindowRect(NativeHandle window, QRect& rect);
    // Moves and sizes the window (SwpNoMove and SwpNoSize keep either; the
    // z-order and activation are never changed) and waits, bounded, until
    // the change has been placed, so a GetWindowRect right after it reads
    // where the window manager really put it. A request for the rectangle
    // the window already has sends nothing.
    static bool SetWindowPos(NativeHandle window, NativeHandle insertAfter, int x, int y, int width, int height,
                             quint32 flags);
    // _NET_ACTIVE_WINDOW; 0 when none or without a window manager.
    static NativeHandle GetForegroundWindow();
    // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW);
    // without one the window is raised and given the focus directly.
    static bool SetForegroundWindow(NativeHandle window);
    // _NET_WM_PID of the window; 0 when it has none.
    static quint32 GetWindowThreadProcessId(NativeHandle window);

    // ---- cursor, screen and monitors
    static bool GetCursorPos(QPoint& point);
    // GetCursorPos in two halves: the question goes to the server as it is
    // made and the answer is read at Take, so that other work runs while it
    // travels. The calling thread's only.
    class CursorPosQuery
    {
    public:
        CursorPosQuery();
        // An answer never taken is dropped.
        ~CursorPosQuery();
        CursorPosQuery(const CursorPosQuery&) = delete;
        CursorPosQuery& operator=(const CursorPosQuery&) = delete;

        // As GetCursorPos, once; false after the first.
        bool Take(QPoint& point);

    private:
        X11::XcbConnection* m_connection = nullptr;
        xcb_query_pointer_cookie_t m_cookie{};
        // The error Take reports before the answer is read.
        quint32 m_failure = 0;
    };
    // KeyDownBit set while the key is down now. The left button (1), Shift
    // (16), Ctrl (17) and Alt (18, either side) come from the pointer's
    // state, any other key from the server's key map. 0 when unknown and on
    // failure.
    static constexpr int VkLeftButton = 1;
    static constexpr int VkShift = 16;
    static constexpr int VkControl = 17;
    static constexpr int VkMenu = 18;
    static constexpr quint16 KeyDownBit = 0x8000;
    static quint16 GetAsyncKeyState(int virtualKey);
    // The deepest window that takes the pointer at a root position: the
    // chain the server itself follows, so windows whose input region does
    // not hold the point (click-through overlays) are seen through. 0 on
    // failure.
    static NativeHandle WindowFromPoint(const QPoint& point);
    // Warps the pointer to a root position (a real pointer move for every client).
    static bool SetCursorPos(const QPoint& point);
    // Wheel input at the pointer, as a physical wheel would give it: data in
    // 120ths of a notch (positive away from the user, or to the right), sent
    // as XTest clicks on the calling thread's connection. Only the two wheel
    // flags are known; dx, dy and extraInfo are not used.
    static constexpr quint32 MouseEventfWheel = 0x0800;
    static constexpr quint32 MouseEventfHWheel = 0x1000;
    static bool mouse_event(quint32 flags, int dx, int dy, int data, quintptr extraInfo);
    // The virtual screen (the root window) for the four Sm*VirtualScreen
    // indices; 0 on failure or for any other index.
    static int GetSystemMetrics(int index);
    // Xft.dpi of the root window's resources, 96 when absent. Leaves the last
    // error alone.
    static quint32 GetDpiForSystem();
    // The active RandR monitors in the server's order, each with its work area
    // (the monitor within _NET_WORKAREA of the current desktop, the monitor
    // itself without one). Without a primary output the first monitor is
    // primary; a server without RandR 1.5 has the X screen as its one monitor.
    static std::optional<QList<MonitorInfoEx>> GetMonitors();
    // Refresh rate in hertz of the first of the monitor's outputs that has a
    // mode with timings. Leaves the last error alone.
    static std::optional<int> GetDisplayFrequency(const MonitorInfoEx& monitor);
};

} // namespace Ostrane::Platform
