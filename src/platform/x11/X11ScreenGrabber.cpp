#include "platform/x11/X11ScreenGrabber.h"

#include "base/logging/AppLogger.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XftDpi.h"

#include <QtEndian>

#include <cstdlib>
#include <stdexcept>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <utility>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace Ostrane::Platform {
namespace {

using Core::AppLogger;

using X11::XcbReply;
using XcbConnection = X11::XcbConnectionHandle;

[[noreturn]] void FailConnection()
{
    throw std::runtime_error("无法获取屏幕设备上下文 (GetDC 失败)");
}

[[noreturn]] void FailRead()
{
    throw std::runtime_error("BitBlt 截屏操作失败");
}

xcb_screen_t* ScreenAt(const xcb_setup_t* setup, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == number)
            return it.data;
    }
    return nullptr;
}

// 32 bits per pixel, blue, green, red in the low three bytes: what the frame
// is made of. Other visuals (16-bit, palettes) are refused.
bool HasFrameLayout(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    bool bitsMatch = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth == screen->root_depth)
            bitsMatch = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
        if (depths.data->depth != screen->root_depth)
            continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                return bitsMatch && visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0xff00 &&
                       visuals.data->blue_mask == 0xff;
        }
    }
    return false;
}

// The fourth byte carries no alpha from the server, but Qt reads it as such.
void MakeOpaque(uchar* bits, qsizetype pixelCount, bool swapBytes)
{
    auto* pixels = reinterpret_cast<quint32*>(bits);
    if (swapBytes) {
        for (qsizetype i = 0; i < pixelCount; ++i)
            pixels[i] = qbswap(pixels[i]) | 0xff000000u;
        return;
    }
    for (qsizetype i = 0; i < pixelCount; ++i)
        pixels[i] |= 0xff000000u;
}

} // namespace

struct X11ScreenGrabber::Connection
{
    XcbConnection Handle;
    xcb_screen_t* Screen = nullptr;
    xcb_screen_t* FirstScreen = nullptr;
    bool FrameLayout = false;
    bool SharedMemory = false;
    bool SwapBytes = false; // the server's pixel byte order is not ours

    bool IsUsable() const { return Handle && xcb_connection_has_error(Handle.get()) == 0; }

    // The connection of the calling thread, opened again after a failure.
    static Connection& ForThisThread()
    {
        thread_local Connection connection;
        if (!connection.IsUsable())
            connection.Open();
        return connection;
    }

    void Open()
    {
        *this = Connection();
        int screenNumber = 0;
        XcbConnection handle(xcb_connect(nullptr, &screenNumber));
        if (!handle || xcb_connection_has_error(handle.get()))
            FailConnection();
        const xcb_setup_t* setup = xcb_get_setup(handle.get());
        Screen = ScreenAt(setup, screenNumber);
        FirstScreen = ScreenAt(setup, 0);
        if (!Screen || !FirstScreen)
            FailConnection();
        FrameLayout = HasFrameLayout(setup, Screen);
        SwapBytes = (setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST) != (Q_BYTE_ORDER == Q_BIG_ENDIAN);
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(handle.get(), &xcb_shm_id);
        if (shm && shm->present) {
            XcbReply<xcb_shm_query_version_reply_t> version(
                xcb_shm_query_version_reply(handle.get(), xcb_shm_query_version(handle.get()), nullptr));
            SharedMemory = version != nullptr;
        }
        Handle = std::move(handle);
    }
};

// A System V segment attached to the X server for one grab. The segment is
// marked for removal as soon as the server holds it, so it cannot outlive the
// process; the mapping is handed to the picture at the end.
class X11ScreenGrabber::SharedSegment
{
public:
    SharedSegment(xcb_connection_t* connection, size_t bytes)
        : m_connection(connection)
        , m_bytes(bytes)
    {
        m_id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (m_id < 0)
            return;
        void* address = ::shmat(m_id, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1))
            m_address = static_cast<uchar*>(address);
        if (m_address) {
            m_segment = xcb_generate_id(connection);
            XcbReply<xcb_generic_error_t> error(
                xcb_request_check(connection, xcb_shm_attach_checked(connection, m_segment, m_id, 0)));
            m_attached = !error;
        }
        ::shmctl(m_id, IPC_RMID, nullptr);
        m_id = -1;
    }

    ~SharedSegment()
    {
        DetachFromServer();
        if (m_address)
            ::shmdt(m_address);
    }

    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    bool IsUsable() const { return m_attached; }
    xcb_shm_seg_t Id() const { return m_segment; }
    size_t Bytes() const { return m_bytes; }
    uchar* Address() const { return m_address; }

    // The server lets go of the segment; the mapping becomes the caller's.
    uchar* Release()
    {
        DetachFromServer();
        return std::exchange(m_address, nullptr);
    }

private:
    void DetachFromServer()
    {
        if (!m_attached)
            return;
        m_attached = false;
        xcb_shm_detach(m_connection, m_segment);
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    size_t m_bytes;
    int m_id = -1;
    uchar* m_address = nullptr;
    xcb_shm_seg_t m_segment = 0;
    bool m_attached = false;
};

X11ScreenGrabber::X11ScreenGrabber()
    : m_connection(Connection::ForThisThread())
{}

X11ScreenGrabber::~X11ScreenGrabber() = default;

QRect X11ScreenGrabber::VirtualScreenRect() const
{
    xcb_connection_t* connection = m_connection.Handle.get();
    // The setup's screen size goes stale when RandR resizes the root.
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_connection.Screen->root), nullptr));
    if (!geometry)
        FailConnection();
    return {0, 0, geometry->width, geometry->height};
}

double X11ScreenGrabber::DpiScale() const
{
    xcb_connection_t* connection = m_connection.Handle.get();
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, m_connection.FirstScreen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 0x1fffffff);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 8)
        return 1.0;
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::optional<double> dpi = X11::XftDpi::Parse(QByteArray(text, xcb_get_property_value_length(reply.get())));
    return dpi ? *dpi / X11::XftDpi::DefaultDpi : 1.0;
}

void X11ScreenGrabber::PrepareBuffer(const QSize& size)
{
    m_segment.reset();
    if (!m_connection.SharedMemory || size.isEmpty())
        return;
    const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
    auto segment = std::make_unique<SharedSegment>(m_connection.Handle.get(), bytes);
    if (!segment->IsUsable()) {
        AppLogger::Debug(QStringLiteral("X11ScreenGrabber: 共享内存不可用，改用 xcb_get_image"));
        return;
    }
    m_segment = std::move(segment);
}

QImage X11ScreenGrabber::ReadRoot(const QRect& rect)
{
    m_usedSharedMemory = false;
    if (!m_connection.FrameLayout)
        throw std::runtime_error("屏幕像素格式不是 32 位 RGB，无法截图");
    xcb_connection_t* connection = m_connection.Handle.get();
    const xcb_window_t root = m_connection.Screen->root;
    const auto x = static_cast<int16_t>(rect.x());
    const auto y = static_cast<int16_t>(rect.y());
    const auto width = static_cast<uint16_t>(rect.width());
    const auto height = static_cast<uint16_t>(rect.height());
    const qsizetype stride = static_cast<qsizetype>(width) * 4;
    const qsizetype pixelCount = static_cast<qsizetype>(width) * height;

    QImage image;
    if (m_segment && m_segment->Bytes() == static_cast<size_t>(pixelCount) * 4) {
        const auto cookie = xcb_shm_get_image(connection, root, x, y, width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                              m_segment->Id(), 0);
        XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection, cookie, nullptr));
        if (reply && reply->size == static_cast<uint32_t>(pixelCount * 4)) {
            MakeOpaque(m_segment->Address(), pixelCount, m_connection.SwapBytes);
            uchar* bits = m_segment->Release();
            image = QImage(
                bits, width, height, stride, QImage::Format_RGB32, [](void* address) { ::shmdt(address); }, bits);
            if (image.isNull())
                ::shmdt(bits);
            m_usedSharedMemory = !image.isNull();
        } else {
            AppLogger::Debug(QStringLiteral("X11ScreenGrabber: 共享内存截屏失败，改用 xcb_get_image"));
        }
        m_segment.reset();
    }
    if (image.isNull()) {
        const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, width, height, ~0u);
        XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, cookie, nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) != pixelCount * 4)
            FailRead();
        uchar* bits = xcb_get_image_data(reply.get());
        MakeOpaque(bits, pixelCount, m_connection.SwapBytes);
        // The reply's own block becomes the picture's memory.
        image = QImage(bits, width, height, stride, QImage::Format_RGB32, std::free, reply.get());
        if (image.isNull())
            FailRead();
        reply.release();
    }
    return image;
}

} // namespace Ostrane::Platform
