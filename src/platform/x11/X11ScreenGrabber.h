#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>

namespace Ostrane::Platform {

// Reads the root window of the X screen into one opaque 32-bit picture. Each
// thread that grabs has its own xcb connection, opened at its first grab and
// opened again once the server has dropped it. Pixels come through MIT-SHM
// (the picture then owns the shared segment, no copy is made) and through a
// plain GetImage when shared memory is not available. One grab per object;
// an object stays on the thread that made it.
//
// Failures throw std::runtime_error with a user-facing message.
class X11ScreenGrabber
{
public:
    // Binds this thread's connection; throws "无法获取屏幕设备上下文 (GetDC 失败)"
    // when there is no X server to talk to.
    X11ScreenGrabber();
    ~X11ScreenGrabber();

    X11ScreenGrabber(const X11ScreenGrabber&) = delete;
    X11ScreenGrabber& operator=(const X11ScreenGrabber&) = delete;

    // The root window's geometry, which on X11 is the whole virtual screen in
    // physical pixels (its origin is always 0, 0).
    QRect VirtualScreenRect() const;

    // Xft.dpi of the root's RESOURCE_MANAGER divided by 96; 1 when the
    // resource is absent, unreadable or not positive.
    double DpiScale() const;

    // Makes the shared pixel buffer for a grab of this size; quietly leaves
    // none when the server or the system offers no shared memory.
    void PrepareBuffer(const QSize& size);

    // Reads the rectangle of the root window, top row first, stride width x 4,
    // every fourth byte 0xFF. The image owns its memory. Throws "BitBlt
    // 截屏操作失败" when the server does not deliver the pixels.
    QImage ReadRoot(const QRect& rect);

    // True when the last ReadRoot used shared memory.
    bool UsedSharedMemory() const { return m_usedSharedMemory; }

private:
    class SharedSegment;
    struct Connection;

    Connection& m_connection;
    std::unique_ptr<SharedSegment> m_segment;
    bool m_usedSharedMemory = false;
};

} // namespace Ostrane::Platform
