#include "platform/x11/X11LayeredWindow.h"

#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11ShmSegmentPool.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <xcb/shape.h>
#include <xcb/shm.h>

#include <algorithm>
#include <vector>

namespace Ostrane::Platform::X11 {
namespace {

xcb_visualid_t ArgbVisual(const xcb_screen_t* screen)
{
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return visuals.data->visual_id;
        }
    }
    return XCB_NONE;
}

bool Checked(XcbConnection& connection, xcb_void_cookie_t cookie)
{
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection.Raw(), cookie));
    return !error && connection.ConnectionError() == 0;
}

} // namespace

struct X11LayeredWindow::Buffer
{
    std::unique_ptr<X11ShmSegmentPool::Segment> Shared;
    std::vector<uchar> Heap;

    uchar* Address() { return Shared ? Shared->Address() : Heap.data(); }
};

bool X11LayeredWindow::CompositorRunning()
{
    return WindowHelper::HasCompositor();
}

std::unique_ptr<X11LayeredWindow> X11LayeredWindow::Create(const QByteArray& wmClass, const QRect& rect, QString& error)
{
    std::unique_ptr<X11LayeredWindow> window = Begin(wmClass, rect, error);
    return window && window->Confirm(error) ? std::move(window) : nullptr;
}

std::unique_ptr<X11LayeredWindow> X11LayeredWindow::Begin(const QByteArray& wmClass, const QRect& rect, QString& error)
{
    XcbConnection* connection = NativeMethods::ThreadConnection();
    if (!connection) {
        error = QStringLiteral("无 X 连接");
        return nullptr;
    }
    xcb_connection_t* raw = connection->Raw();
    const xcb_visualid_t visual = ArgbVisual(connection->Screen());
    if (visual == XCB_NONE) {
        error = QStringLiteral("X 服务器没有 32 位 ARGB 视觉");
        return nullptr;
    }
    const xcb_colormap_t colormap = xcb_generate_id(raw);
    xcb_create_colormap(raw, XCB_COLORMAP_ALLOC_NONE, colormap, connection->Root(), visual);
    const xcb_window_t window = xcb_generate_id(raw);
    const quint32 values[] = {0, 0, 1, 0, colormap};
    const quint32 mask =
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    const xcb_void_cookie_t created = xcb_create_window_checked(
        raw, 32, window, connection->Root(), static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
        static_cast<uint16_t>(std::max(1, rect.width())), static_cast<uint16_t>(std::max(1, rect.height())), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, values);
    const xcb_gcontext_t gc = xcb_generate_id(raw);
    std::unique_ptr<X11LayeredWindow> layered(new X11LayeredWindow(*connection, window, colormap, gc, created));
    X11WindowOps::QueuePassiveSetup(*connection, window, wmClass, layered->m_setup);
    layered->m_setup.Add(xcb_create_gc_checked(raw, gc, window, 0, nullptr));
    xcb_flush(raw);
    return layered;
}

bool X11LayeredWindow::Confirm(QString& error)
{
    if (!m_created)
        return m_window != XCB_NONE;
    const bool made = Checked(m_connection, *m_created);
    m_created.reset();
    // A refused hint or input region leaves the window usable: only its
    // making counts.
    (void)m_setup.CheckAll();
    if (made)
        return true;
    xcb_free_colormap(m_connection.Raw(), m_colormap);
    xcb_flush(m_connection.Raw());
    m_window = m_colormap = m_gc = XCB_NONE;
    error = QStringLiteral("CreateWindow 失败");
    return false;
}

X11LayeredWindow::X11LayeredWindow(XcbConnection& connection, quint32 window, quint32 colormap, quint32 gc,
                                   xcb_void_cookie_t created)
    : m_connection(connection)
    , m_window(window)
    , m_colormap(colormap)
    , m_gc(gc)
    , m_created(created)
    , m_setup(connection.Raw())
{}

X11LayeredWindow::~X11LayeredWindow()
{
    FreeBuffer();
    if (m_window == XCB_NONE)
        return;
    xcb_connection_t* raw = m_connection.Raw();
    if (m_created)
        xcb_discard_reply(raw, m_created->sequence);
    xcb_free_gc(raw, m_gc);
    xcb_destroy_window(raw, m_window);
    xcb_free_colormap(raw, m_colormap);
    xcb_flush(raw);
}

bool X11LayeredWindow::AllocateBuffer(int width, int height)
{
    FreeBuffer();
    if (width <= 0 || height <= 0)
        return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    auto buffer = std::make_unique<Buffer>();
    if (m_connection.HasExtension(XcbExtension::Shm)) {
        auto segment = std::make_unique<X11ShmSegmentPool::Segment>(m_connection.Raw(), bytes);
        if (segment->IsAttached())
            buffer->Shared = std::move(segment);
    }
    if (!buffer->Shared) {
        try {
            buffer->Heap.resize(bytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    m_buffer = std::move(buffer);
    m_bufferWidth = width;
    m_bufferHeight = height;
    return true;
}

void X11LayeredWindow::FreeBuffer()
{
    if (m_buffer && m_buffer->Shared)
        m_buffer->Shared->DetachFrom(m_connection.Raw());
    m_buffer.reset();
    m_bufferWidth = m_bufferHeight = 0;
    m_presented = QSize();
}

bool X11LayeredWindow::BufferShared() const
{
    return m_buffer && m_buffer->Shared;
}

QImage X11LayeredWindow::BufferImage(int width, int height)
{
    if (!m_buffer || width > m_bufferWidth || height > m_bufferHeight || width <= 0 || height <= 0)
        return {};
    return QImage(m_buffer->Address(), width, height, qsizetype(m_bufferWidth) * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

bool X11LayeredWindow::Present(const QRect& rect)
{
    if (!m_buffer || rect.width() > m_bufferWidth || rect.height() > m_bufferHeight || rect.isEmpty())
        return false;
    const quint32 values[] = {quint32(rect.x()), quint32(rect.y()), quint32(rect.width()), quint32(rect.height())};
    xcb_configure_window(m_connection.Raw(), m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    m_presented = rect.size();
    return Put(m_presented);
}

bool X11LayeredWindow::Put(const QSize& size)
{
    xcb_connection_t* raw = m_connection.Raw();
    if (m_buffer->Shared) {
        xcb_shm_put_image(raw, m_window, m_gc, uint16_t(m_bufferWidth), uint16_t(m_bufferHeight), 0, 0,
                          uint16_t(size.width()), uint16_t(size.height()), 0, 0, 32, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                          m_buffer->Shared->Id(), 0);
    } else if (!PutUnshared(size.width(), size.height())) {
        return false;
    }
    // The segment is read by the server before it answers: the next frame
    // may draw into it at once.
    const XcbReply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
    return sync && m_connection.ConnectionError() == 0;
}

bool X11LayeredWindow::PutUnshared(int width, int height)
{
    xcb_connection_t* raw = m_connection.Raw();
    // Within the largest request, less the request's own header.
    const size_t limit = size_t(xcb_get_maximum_request_length(raw)) * 4 - 32;
    const size_t rowBytes = size_t(width) * 4;
    const int rowsPerPut = std::max<int>(1, int(limit / rowBytes));
    const size_t stride = size_t(m_bufferWidth) * 4;
    std::vector<uchar> rows;
    for (int y = 0; y < height; y += rowsPerPut) {
        const int count = std::min(rowsPerPut, height - y);
        const uchar* first = m_buffer->Address() + size_t(y) * stride;
        const uchar* data = first;
        if (stride != rowBytes) {
            rows.resize(rowBytes * size_t(count));
            for (int r = 0; r < count; ++r)
                std::copy_n(first + size_t(r) * stride, rowBytes, rows.data() + size_t(r) * rowBytes);
            data = rows.data();
        }
        xcb_put_image(raw, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, uint16_t(width), uint16_t(count), 0, int16_t(y),
                      0, 32, uint32_t(rowBytes * size_t(count)), data);
    }
    return m_connection.ConnectionError() == 0;
}

void X11LayeredWindow::QueueMove(const QPoint& topLeft)
{
    const quint32 values[] = {quint32(topLeft.x()), quint32(topLeft.y())};
    xcb_configure_window(m_connection.Raw(), m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
}

bool X11LayeredWindow::Flush()
{
    return xcb_flush(m_connection.Raw()) > 0;
}

void X11LayeredWindow::SetSolidColor(quint32 premultipliedArgb)
{
    const quint32 values[] = {premultipliedArgb};
    xcb_change_window_attributes(m_connection.Raw(), m_window, XCB_CW_BACK_PIXEL, values);
    xcb_clear_area(m_connection.Raw(), 0, m_window, 0, 0, 0, 0);
}

void X11LayeredWindow::Show()
{
    if (m_shown)
        return;
    xcb_map_window(m_connection.Raw(), m_window);
    m_shown = true;
    // An unmapped window keeps no pixels under a compositor: the buffer
    // still holds the last frame, so it is shown again.
    if (m_buffer && !m_presented.isEmpty() && m_presented.width() <= m_bufferWidth &&
        m_presented.height() <= m_bufferHeight)
        Put(m_presented);
    else
        xcb_flush(m_connection.Raw());
}

void X11LayeredWindow::Hide()
{
    if (!m_shown)
        return;
    xcb_unmap_window(m_connection.Raw(), m_window);
    xcb_flush(m_connection.Raw());
    m_shown = false;
}

NativeHandle X11LayeredWindow::StackBelowTopLevelOf(NativeHandle owner)
{
    const NativeHandle top = TopLevelOf(owner);
    return top && StackBelow(top) ? top : 0;
}

NativeHandle X11LayeredWindow::TopLevelOf(NativeHandle owner) const
{
    xcb_connection_t* raw = m_connection.Raw();
    xcb_window_t window = static_cast<xcb_window_t>(owner);
    while (window) {
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(raw, xcb_query_tree(raw, window), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            break;
        window = tree->parent;
    }
    return window;
}

bool X11LayeredWindow::StackBelow(NativeHandle sibling)
{
    const quint32 values[] = {static_cast<quint32>(sibling), XCB_STACK_MODE_BELOW};
    return Checked(m_connection,
                   xcb_configure_window_checked(m_connection.Raw(), m_window,
                                                XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values));
}

QRect X11LayeredWindow::Geometry() const
{
    return X11WindowOps::RootGeometry(m_connection, m_window);
}

} // namespace Ostrane::Platform::X11
