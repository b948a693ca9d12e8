#include "platform/x11/X11RenderRootReader.h"

#include "base/logging/AppLogger.h"
#include "platform/x11/XcbReply.h"

namespace Ostrane::Platform::X11 {
namespace {

using Core::AppLogger;

// A8R8G8B8 in the host's byte order: what an opaque frame is made of.
bool IsOpaqueFrameFormat(const xcb_render_pictforminfo_t& format)
{
    const xcb_render_directformat_t& direct = format.direct;
    return format.type == XCB_RENDER_PICT_TYPE_DIRECT && format.depth == 32 && direct.alpha_shift == 24 &&
           direct.alpha_mask == 0xff && direct.red_shift == 16 && direct.red_mask == 0xff && direct.green_shift == 8 &&
           direct.green_mask == 0xff && direct.blue_shift == 0 && direct.blue_mask == 0xff;
}

xcb_render_pictformat_t FormatOfVisual(const xcb_render_query_pict_formats_reply_t* formats, xcb_visualid_t visual)
{
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats); screens.rem > 0;
         xcb_render_pictscreen_next(&screens)) {
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem > 0;
             xcb_render_pictdepth_next(&depths)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_render_pictvisual_next(&visuals)) {
                if (visuals.data->visual == visual)
                    return visuals.data->format;
            }
        }
    }
    return 0;
}

} // namespace

std::unique_ptr<X11RenderRootReader> X11RenderRootReader::Create(xcb_connection_t* connection,
                                                                 const xcb_screen_t* screen)
{
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    if (!render || !render->present)
        return nullptr;
    const auto versionCookie = xcb_render_query_version(connection, 0, 11);
    const auto formatsCookie = xcb_render_query_pict_formats(connection);
    const auto shmCookie = xcb_shm_query_version(connection);
    const XcbReply<xcb_render_query_version_reply_t> version(
        xcb_render_query_version_reply(connection, versionCookie, nullptr));
    const XcbReply<xcb_render_query_pict_formats_reply_t> formats(
        xcb_render_query_pict_formats_reply(connection, formatsCookie, nullptr));
    const XcbReply<xcb_shm_query_version_reply_t> shm(xcb_shm_query_version_reply(connection, shmCookie, nullptr));
    if (!version || !formats || !shm || !shm->shared_pixmaps || shm->pixmap_format != XCB_IMAGE_FORMAT_Z_PIXMAP)
        return nullptr;

    xcb_render_pictformat_t opaqueFormat = 0;
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats.get()); it.rem > 0 && !opaqueFormat;
         xcb_render_pictforminfo_next(&it)) {
        if (IsOpaqueFrameFormat(*it.data))
            opaqueFormat = it.data->id;
    }
    const xcb_render_pictformat_t rootFormat = FormatOfVisual(formats.get(), screen->root_visual);
    if (!opaqueFormat || !rootFormat)
        return nullptr;

    // The root with every window on it, as GetImage reads it.
    const xcb_render_picture_t rootPicture = xcb_generate_id(connection);
    const uint32_t subwindowMode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_render_create_picture_checked(connection, rootPicture, screen->root, rootFormat,
                                                      XCB_RENDER_CP_SUBWINDOW_MODE, &subwindowMode)));
    if (error)
        return nullptr;
    return std::unique_ptr<X11RenderRootReader>(
        new X11RenderRootReader(connection, screen->root, rootPicture, opaqueFormat));
}

X11RenderRootReader::X11RenderRootReader(xcb_connection_t* connection, xcb_window_t root,
                                         xcb_render_picture_t rootPicture, xcb_render_pictformat_t opaqueFormat)
    : m_connection(connection)
    , m_root(root)
    , m_rootPicture(rootPicture)
    , m_opaqueFormat(opaqueFormat)
{}

bool X11RenderRootReader::Read(xcb_shm_seg_t segment, const QRect& rect)
{
    if (!m_usable.load(std::memory_order_relaxed))
        return false;
    const auto width = static_cast<uint16_t>(rect.width());
    const auto height = static_cast<uint16_t>(rect.height());
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    const xcb_render_picture_t picture = xcb_generate_id(m_connection);
    const auto pixmapCookie =
        xcb_shm_create_pixmap_checked(m_connection, pixmap, m_root, width, height, 32, segment, 0);
    const auto pictureCookie =
        xcb_render_create_picture_checked(m_connection, picture, pixmap, m_opaqueFormat, 0, nullptr);
    // A source without alpha reads as opaque: every pixel lands with alpha 0xFF.
    const auto compositeCookie = xcb_render_composite_checked(
        m_connection, XCB_RENDER_PICT_OP_SRC, m_rootPicture, XCB_RENDER_PICTURE_NONE, picture,
        static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()), 0, 0, 0, 0, width, height);
    xcb_render_free_picture(m_connection, picture);
    xcb_free_pixmap(m_connection, pixmap);
    // Unlike GetImage, a composite clips silently: were the root smaller by
    // now, part of the segment would keep an older frame.
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    // The server has handled the three requests before its geometry reply.
    const XcbReply<xcb_generic_error_t> pixmapError(xcb_request_check(m_connection, pixmapCookie));
    const XcbReply<xcb_generic_error_t> pictureError(xcb_request_check(m_connection, pictureCookie));
    const XcbReply<xcb_generic_error_t> compositeError(xcb_request_check(m_connection, compositeCookie));
    if (!geometry)
        return false;
    if (!QRect(0, 0, geometry->width, geometry->height).contains(rect))
        return false;
    if (!pixmapError && !pictureError && !compositeError)
        return true;
    m_usable.store(false, std::memory_order_relaxed);
    AppLogger::Debug(QStringLiteral("X11RenderRootReader: 服务器拒绝合成截屏，改由本进程补齐不透明字节"));
    return false;
}

} // namespace Ostrane::Platform::X11
