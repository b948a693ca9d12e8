#include "platform/x11/X11ScreenGrabber.h"

#include "base/logging/AppLogger.h"
#include "platform/x11/OpaquePixels.h"
#include "platform/x11/X11RenderRootReader.h"
#include "platform/x11/X11ShmSegmentPool.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XftDpi.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace Ostrane::Platform {
namespace {

using Core::AppLogger;

using X11::XcbReply;
using XcbConnection = X11::XcbConnectionHandle;
using SegmentPool = X11::X11ShmSegmentPool;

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

// The server fills one strip of the picture while this thread makes the strip
// before opaque, still warm in the cache.
constexpr qsizetype StripBytes = 2 * 1024 * 1024;

// The fourth byte carries no alpha from the server, but Qt reads it as such.
void MakeOpaque(uchar* bits, qsizetype pixelCount, bool swapBytes)
{
    auto* pixels = reinterpret_cast<quint32*>(bits);
    if (swapBytes)
        X11::OpaquePixels::ForceSwapped(pixels, pixelCount);
    else
        X11::OpaquePixels::Force(pixels, pixelCount);
}

// Reads the rectangle into the segment strip by strip, each made opaque as
// soon as it is in. False when the server refused a strip.
bool ReadStrips(xcb_connection_t* connection, xcb_window_t root, bool swapBytes, SegmentPool::Segment& segment,
                const QRect& rect)
{
    const qsizetype stride = static_cast<qsizetype>(rect.width()) * 4;
    const int rowsPerStrip = static_cast<int>(std::max<qsizetype>(1, StripBytes / stride));
    std::vector<xcb_shm_get_image_cookie_t> strips;
    strips.reserve(static_cast<size_t>(rect.height() / rowsPerStrip + 1));
    for (int row = 0; row < rect.height(); row += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, rect.height() - row);
        strips.push_back(xcb_shm_get_image(connection, root, static_cast<int16_t>(rect.x()),
                                           static_cast<int16_t>(rect.y() + row), static_cast<uint16_t>(rect.width()),
                                           static_cast<uint16_t>(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment.Id(),
                                           static_cast<uint32_t>(row * stride)));
    }
    xcb_flush(connection);

    bool complete = true;
    for (size_t i = 0; i < strips.size(); ++i) {
        if (!complete) {
            xcb_discard_reply(connection, strips[i].sequence);
            continue;
        }
        const int row = static_cast<int>(i) * rowsPerStrip;
        const int rows = std::min(rowsPerStrip, rect.height() - row);
        const XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(connection, strips[i], nullptr));
        complete = reply && reply->size == static_cast<uint32_t>(rows * stride);
        if (complete)
            MakeOpaque(segment.Address() + row * stride, static_cast<qsizetype>(rows) * rect.width(), swapBytes);
    }
    return complete;
}

} // namespace

struct X11ScreenGrabber::Connection
{
    XcbConnection Handle;
    xcb_screen_t* Screen = nullptr;
    xcb_screen_t* FirstScreen = nullptr;
    bool FrameLayout = false;
    bool SwapBytes = false;            // the server's pixel byte order is not ours
    bool XFixes = false;               // the cursor image can be read
    std::shared_ptr<SegmentPool> Pool; // null without shared memory
    // Null where the server cannot make the pixels opaque itself.
    std::unique_ptr<X11::X11RenderRootReader> RenderReader;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ~Connection()
    {
        if (Pool)
            Pool->Close();
    }

    bool IsUsable() const { return Handle && xcb_connection_has_error(Handle.get()) == 0; }

    // The connection every grabber shares, opened again after a failure.
    static std::shared_ptr<Connection> Shared()
    {
        std::shared_ptr<Connection> broken; // closed once the lock is released
        Registry& registry = TheRegistry();
        const std::lock_guard guard(registry.Lock);
        if (registry.Current && registry.Current->IsUsable())
            return registry.Current;
        broken = std::move(registry.Current);
        registry.Current = Open();
        return registry.Current;
    }

    static void CloseShared()
    {
        std::shared_ptr<Connection> closing; // closed once the lock is released
        Registry& registry = TheRegistry();
        const std::lock_guard guard(registry.Lock);
        closing = std::move(registry.Current);
    }

private:
    struct Registry
    {
        std::mutex Lock;
        std::shared_ptr<Connection> Current;
    };

    static Registry& TheRegistry()
    {
        static Registry registry;
        return registry;
    }

    static std::shared_ptr<Connection> Open()
    {
        auto connection = std::make_shared<Connection>();
        int screenNumber = 0;
        XcbConnection handle(xcb_connect(nullptr, &screenNumber));
        if (!handle || xcb_connection_has_error(handle.get()))
            FailConnection();
        const xcb_setup_t* setup = xcb_get_setup(handle.get());
        connection->Screen = ScreenAt(setup, screenNumber);
        connection->FirstScreen = ScreenAt(setup, 0);
        if (!connection->Screen || !connection->FirstScreen)
            FailConnection();
        connection->FrameLayout = HasFrameLayout(setup, connection->Screen);
        connection->SwapBytes =
            (setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST) != (Q_BYTE_ORDER == Q_BIG_ENDIAN);
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(handle.get(), &xcb_shm_id);
        if (shm && shm->present) {
            const XcbReply<xcb_shm_query_version_reply_t> version(
                xcb_shm_query_version_reply(handle.get(), xcb_shm_query_version(handle.get()), nullptr));
            if (version)
                connection->Pool = SegmentPool::Create(handle.get());
        }
        const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(handle.get(), &xcb_xfixes_id);
        if (xfixes && xfixes->present) {
            const XcbReply<xcb_xfixes_query_version_reply_t> version(
                xcb_xfixes_query_version_reply(handle.get(), xcb_xfixes_query_version(handle.get(), 4, 0), nullptr));
            connection->XFixes = version && version->major_version >= 1;
        }
        // The server's own pass writes its byte order, which must be ours.
        if (connection->Pool && connection->FrameLayout && !connection->SwapBytes)
            connection->RenderReader = X11::X11RenderRootReader::Create(handle.get(), connection->Screen);
        connection->Handle = std::move(handle);
        return connection;
    }
};

struct X11ScreenGrabber::PreparedSegment
{
    std::unique_ptr<SegmentPool::Segment> Segment;
};

struct X11ScreenGrabber::HeldRegion
{
    QRect Rect;
    std::unique_ptr<SegmentPool::Segment> Segment; // null without shared memory
    std::vector<uchar> OwnPixels;                  // the buffer without shared memory
};

X11ScreenGrabber::X11ScreenGrabber()
    : m_connection(Connection::Shared())
{}

X11ScreenGrabber::~X11ScreenGrabber()
{
    ReleaseRegion();
    if (m_resourcesRequest)
        xcb_discard_reply(m_connection->Handle.get(), *m_resourcesRequest);
    if (m_segment)
        m_connection->Pool->GiveBack(std::move(m_segment->Segment));
}

void X11ScreenGrabber::CloseConnection()
{
    Connection::CloseShared();
}

void X11ScreenGrabber::RequestResources() const
{
    if (m_resourcesRequest)
        return;
    xcb_connection_t* connection = m_connection->Handle.get();
    m_resourcesRequest = xcb_get_property(connection, 0, m_connection->FirstScreen->root, XCB_ATOM_RESOURCE_MANAGER,
                                          XCB_ATOM_STRING, 0, 0x1fffffff)
                             .sequence;
}

QRect X11ScreenGrabber::VirtualScreenRect() const
{
    RequestResources();
    xcb_connection_t* connection = m_connection->Handle.get();
    // The setup's screen size goes stale when RandR resizes the root.
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_connection->Screen->root), nullptr));
    if (!geometry)
        FailConnection();
    return {0, 0, geometry->width, geometry->height};
}

double X11ScreenGrabber::DpiScale() const
{
    RequestResources();
    const xcb_get_property_cookie_t cookie{*std::exchange(m_resourcesRequest, std::nullopt)};
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection->Handle.get(), cookie, nullptr));
    if (!reply || reply->format != 8)
        return 1.0;
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const std::optional<double> dpi = X11::XftDpi::Parse(QByteArray(text, xcb_get_property_value_length(reply.get())));
    return dpi ? *dpi / X11::XftDpi::DefaultDpi : 1.0;
}

void X11ScreenGrabber::PrepareBuffer(const QSize& size)
{
    m_reusedSegment = false;
    if (m_segment)
        m_connection->Pool->GiveBack(std::move(m_segment->Segment));
    m_segment.reset();
    if (!m_connection->Pool || size.isEmpty())
        return;
    const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
    auto segment = m_connection->Pool->Take(bytes, m_reusedSegment);
    if (!segment) {
        AppLogger::Debug(QStringLiteral("X11ScreenGrabber: 共享内存不可用，改用 xcb_get_image"));
        return;
    }
    m_segment = std::make_unique<PreparedSegment>(PreparedSegment{std::move(segment)});
}

QImage X11ScreenGrabber::ReadRoot(const QRect& rect)
{
    m_usedSharedMemory = false;
    if (!m_connection->FrameLayout)
        throw std::runtime_error("屏幕像素格式不是 32 位 RGB，无法截图");
    if (m_segment) {
        QImage image = ReadThroughSharedMemory(rect);
        m_usedSharedMemory = !image.isNull();
        if (m_usedSharedMemory)
            return image;
    }
    return ReadThroughGetImage(rect);
}

void X11ScreenGrabber::HoldRegion(const QRect& rect)
{
    ReleaseRegion();
    if (rect.isEmpty())
        return;
    if (!m_connection->FrameLayout)
        throw std::runtime_error("屏幕像素格式不是 32 位 RGB，无法截图");
    auto held = std::make_unique<HeldRegion>();
    held->Rect = rect;
    const size_t bytes = static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * 4;
    if (m_connection->Pool) {
        bool reused = false;
        held->Segment = m_connection->Pool->Take(bytes, reused);
    }
    if (!held->Segment)
        held->OwnPixels.assign(bytes, 0);
    m_held = std::move(held);
}

bool X11ScreenGrabber::ReadHeldRegion()
{
    if (!m_held)
        return false;
    const QRect& rect = m_held->Rect;
    if (m_held->Segment) {
        m_usedSharedMemory = true;
        return (m_connection->RenderReader && m_connection->RenderReader->Read(m_held->Segment->Id(), rect)) ||
               ReadStrips(m_connection->Handle.get(), m_connection->Screen->root, m_connection->SwapBytes,
                          *m_held->Segment, rect);
    }
    m_usedSharedMemory = false;
    xcb_connection_t* connection = m_connection->Handle.get();
    const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->Screen->root,
                                      static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                                      static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()), ~0u);
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, cookie, nullptr));
    const qsizetype pixelCount = static_cast<qsizetype>(rect.width()) * rect.height();
    if (!reply || xcb_get_image_data_length(reply.get()) != pixelCount * 4)
        return false;
    std::copy_n(xcb_get_image_data(reply.get()), pixelCount * 4, m_held->OwnPixels.data());
    MakeOpaque(m_held->OwnPixels.data(), pixelCount, m_connection->SwapBytes);
    return true;
}

const uchar* X11ScreenGrabber::HeldPixels() const
{
    if (!m_held)
        return nullptr;
    return m_held->Segment ? m_held->Segment->Address() : m_held->OwnPixels.data();
}

uchar* X11ScreenGrabber::HeldPixels()
{
    return const_cast<uchar*>(std::as_const(*this).HeldPixels());
}

std::optional<X11ScreenGrabber::Cursor> X11ScreenGrabber::ReadCursor()
{
    if (!m_connection->XFixes)
        return std::nullopt;
    xcb_connection_t* connection = m_connection->Handle.get();
    const XcbReply<xcb_xfixes_get_cursor_image_reply_t> reply(
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr));
    if (!reply)
        return std::nullopt;
    const size_t count = size_t(reply->width) * reply->height;
    if (m_cursorSerial != reply->cursor_serial || m_cursorPixels.size() != count) {
        if (size_t(xcb_xfixes_get_cursor_image_cursor_image_length(reply.get())) < count)
            return std::nullopt;
        const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
        m_cursorPixels.assign(pixels, pixels + count);
        m_cursorSerial = reply->cursor_serial;
    }
    return Cursor{QPoint(reply->x, reply->y), QPoint(reply->xhot, reply->yhot), QSize(reply->width, reply->height),
                  std::span<const quint32>(m_cursorPixels)};
}

qsizetype X11ScreenGrabber::HeldStride() const
{
    return m_held ? static_cast<qsizetype>(m_held->Rect.width()) * 4 : 0;
}

QRect X11ScreenGrabber::HeldRect() const
{
    return m_held ? m_held->Rect : QRect();
}

void X11ScreenGrabber::ReleaseRegion()
{
    if (m_held && m_held->Segment)
        m_connection->Pool->GiveBack(std::move(m_held->Segment));
    m_held.reset();
}

QImage X11ScreenGrabber::ReadThroughSharedMemory(const QRect& rect)
{
    std::unique_ptr<SegmentPool::Segment> segment = std::move(m_segment->Segment);
    m_segment.reset();
    SegmentPool& pool = *m_connection->Pool;
    const qsizetype stride = static_cast<qsizetype>(rect.width()) * 4;
    const bool read =
        segment->Bytes() == static_cast<size_t>(stride) * static_cast<size_t>(rect.height()) &&
        ((m_connection->RenderReader && m_connection->RenderReader->Read(segment->Id(), rect)) ||
         ReadStrips(m_connection->Handle.get(), m_connection->Screen->root, m_connection->SwapBytes, *segment, rect));
    if (!read) {
        AppLogger::Debug(QStringLiteral("X11ScreenGrabber: 共享内存截屏失败，改用 xcb_get_image"));
        pool.GiveBack(std::move(segment));
        return {};
    }
    return pool.Lend(std::move(segment), rect.width(), rect.height(), stride, QImage::Format_RGB32);
}

QImage X11ScreenGrabber::ReadThroughGetImage(const QRect& rect)
{
    xcb_connection_t* connection = m_connection->Handle.get();
    const auto width = static_cast<uint16_t>(rect.width());
    const auto height = static_cast<uint16_t>(rect.height());
    const qsizetype stride = static_cast<qsizetype>(width) * 4;
    const qsizetype pixelCount = static_cast<qsizetype>(width) * height;
    const auto cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->Screen->root, static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), width, height, ~0u);
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection, cookie, nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) != pixelCount * 4)
        FailRead();
    uchar* bits = xcb_get_image_data(reply.get());
    MakeOpaque(bits, pixelCount, m_connection->SwapBytes);
    // The reply's own block becomes the picture's memory.
    QImage image(bits, width, height, stride, QImage::Format_RGB32, std::free, reply.get());
    if (image.isNull())
        FailRead();
    reply.release();
    return image;
}

} // namespace Ostrane::Platform
