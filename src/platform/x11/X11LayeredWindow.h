#pragma once

#include "platform/native/NativeHandle.h"
#include "platform/x11/XcbPendingChecks.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace Ostrane::Platform::X11 {

class XcbConnection;

// A native per-pixel-alpha window that only shows what it is given: override
// redirect (no window manager, never focused), a 32-bit ARGB visual with its
// own colormap, an empty input region (every click reaches the window
// below). It draws from one reusable pixel buffer, shared with the server
// when it offers MIT-SHM. Lives on the thread that created it and talks over
// that thread's own connection.
class X11LayeredWindow
{
public:
    // Null with the reason in error when the server has no 32-bit visual or
    // refuses the window.
    static std::unique_ptr<X11LayeredWindow> Create(const QByteArray& wmClass, const QRect& rect, QString& error);
    // The window's requests sent without waiting, for windows made in a
    // burst: Confirm tells whether the server made it, and the windows begun
    // before the first Confirm share its one round trip. Null only without
    // a connection or a 32-bit visual.
    static std::unique_ptr<X11LayeredWindow> Begin(const QByteArray& wmClass, const QRect& rect, QString& error);
    // False with the reason when the server refused the window; nothing of
    // it is left on the server then.
    bool Confirm(QString& error);
    // A compositing manager owns _NET_WM_CM_S<screen>: without one ARGB
    // windows show garbage where they are translucent.
    static bool CompositorRunning();

    ~X11LayeredWindow();
    X11LayeredWindow(const X11LayeredWindow&) = delete;
    X11LayeredWindow& operator=(const X11LayeredWindow&) = delete;

    NativeHandle Id() const { return m_window; }

    // The buffer holds at least width x height pixels, rows of
    // BufferWidth() * 4 bytes; false when no memory could be had. The old
    // pixels are lost when it is made anew.
    bool AllocateBuffer(int width, int height);
    void FreeBuffer();
    int BufferWidth() const { return m_bufferWidth; }
    int BufferHeight() const { return m_bufferHeight; }
    bool BufferShared() const;
    // The top-left width x height of the buffer, premultiplied ARGB; valid
    // until the buffer is made anew or freed.
    QImage BufferImage(int width, int height);

    // Places the window at rect and shows the buffer's top-left of that size
    // in it, in one flush. False when the connection broke.
    bool Present(const QRect& rect);
    // Moves without redrawing; the request is queued, not flushed, so a
    // following request of the caller's goes out in the same flush.
    void QueueMove(const QPoint& topLeft);
    bool Flush();

    // One colour over the whole window, premultiplied ARGB, drawn by the
    // server at any size: no buffer to keep or resend.
    void SetSolidColor(quint32 premultipliedArgb);

    // Mapped, with the last presented frame put back.
    void Show();
    void Hide();
    bool IsShown() const { return m_shown; }
    // Restacked directly below the root's child that holds owner (its
    // frame, when a window manager reparented it). Returns that child; 0
    // when the owner is gone.
    NativeHandle StackBelowTopLevelOf(NativeHandle owner);
    // The root's child that holds owner; 0 when the owner is gone.
    NativeHandle TopLevelOf(NativeHandle owner) const;
    // Restacked directly below sibling, a child of the root.
    bool StackBelow(NativeHandle sibling);
    // The window's rectangle on the root, as the server has it.
    QRect Geometry() const;

private:
    X11LayeredWindow(XcbConnection& connection, quint32 window, quint32 colormap, quint32 gc,
                     xcb_void_cookie_t created);
    // The buffer's top-left of size into the window.
    bool Put(const QSize& size);
    bool PutUnshared(int width, int height);

    struct Buffer;
    XcbConnection& m_connection;
    quint32 m_window;
    quint32 m_colormap;
    quint32 m_gc;
    bool m_shown = false;
    std::unique_ptr<Buffer> m_buffer;
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    QSize m_presented;
    std::optional<xcb_void_cookie_t> m_created;
    XcbPendingChecks m_setup;
};

} // namespace Ostrane::Platform::X11
