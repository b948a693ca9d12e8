#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Ostrane::Platform {

// Reads the root window of the X screen into one opaque 32-bit picture. All
// grabbers share one xcb connection, opened at the first grab and opened
// again once the server has dropped it. Pixels come through MIT-SHM into a
// segment the picture holds until its last copy goes (no copy is made); the
// segment then waits in the connection's pool for the next grab of that size.
// Where the server has Render and shared pixmaps it copies the root into the
// segment opaque already; elsewhere this process sets the fourth bytes, strip
// by strip while the server sends the next. Without shared memory a plain
// GetImage serves. One grab per object; an object stays on the thread that
// made it, its pictures may go on any thread.
//
// Failures throw std::runtime_error with a user-facing message.
class X11ScreenGrabber
{
public:
    // Binds the shared connection; throws "无法获取屏幕设备上下文 (GetDC 失败)"
    // when there is no X server to talk to.
    X11ScreenGrabber();
    ~X11ScreenGrabber();

    X11ScreenGrabber(const X11ScreenGrabber&) = delete;
    X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

    // The root window's geometry, which on X11 is the whole virtual screen in
    // physical pixels (its origin is always 0, 0). Asks for DpiScale's
    // resources in the same round trip.
    QRect VirtualScreenRect() const;

    // Xft.dpi of the root's RESOURCE_MANAGER divided by 96; 1 when the
    // resource is absent, unreadable or not positive.
    double DpiScale() const;

    // Takes a pooled shared pixel buffer for a grab of this size or makes
    // one; quietly leaves none when the server or the system offers no
    // shared memory.
    void PrepareBuffer(const QSize& size);

    // Reads the rectangle of the root window, top row first, stride width x 4,
    // every fourth byte 0xFF. The image owns its memory. Throws "BitBlt
    // 截屏操作失败" when the server does not deliver the pixels.
    QImage ReadRoot(const QRect& rect);

    // Repeated reads of one rectangle into one buffer that the grabber holds
    // until ReleaseRegion or its end: a pooled shared segment when the server
    // offers one, else memory of its own. No memory is made per read.
    void HoldRegion(const QRect& rect);
    // Reads the held rectangle again, top row first, stride width x 4, every
    // fourth byte 0xFF. False when nothing is held or the server did not
    // deliver the pixels.
    bool ReadHeldRegion();
    const uchar* HeldPixels() const;
    // The same pixels to draw on until the next read.
    uchar* HeldPixels();
    qsizetype HeldStride() const;
    QRect HeldRect() const;
    void ReleaseRegion();

    // The pointer's cursor as XFixes gives it: premultiplied ARGB, rows
    // top-down, placed with its hotspot at Position (root coordinates).
    struct Cursor
    {
        QPoint Position;
        QPoint Hotspot;
        QSize Size;
        std::span<const quint32> Pixels;
    };
    // The current cursor; its pixels are copied only when the server's
    // cursor serial changed, and stay valid until the next call. None
    // without XFixes or when the server refuses.
    std::optional<Cursor> ReadCursor();

    // True when the last ReadRoot used shared memory.
    bool UsedSharedMemory() const { return m_usedSharedMemory; }
    // True when the buffer PrepareBuffer took had served an earlier grab.
    bool ReusedSegment() const { return m_reusedSegment; }

    // Closes the shared connection once its grabbers are done; its pooled
    // segments go with it, pictures still held keep their pixels. The next
    // grab opens a new connection.
    static void CloseConnection();

private:
    struct Connection;
    struct PreparedSegment;
    struct HeldRegion;

    // Null when the server did not deliver through the prepared segment.
    QImage ReadThroughSharedMemory(const QRect& rect);
    QImage ReadThroughGetImage(const QRect& rect);
    void RequestResources() const;

    std::shared_ptr<Connection> m_connection;
    std::unique_ptr<PreparedSegment> m_segment;
    std::unique_ptr<HeldRegion> m_held;
    bool m_usedSharedMemory = false;
    bool m_reusedSegment = false;
    std::optional<quint32> m_cursorSerial;
    std::vector<quint32> m_cursorPixels;
    // The root's RESOURCE_MANAGER, asked for and not yet read.
    mutable std::optional<unsigned int> m_resourcesRequest;
};

} // namespace Ostrane::Platform
