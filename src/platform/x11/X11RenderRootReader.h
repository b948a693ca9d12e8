#pragma once

#include <QRect>

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <memory>

namespace Ostrane::Platform::X11 {

// Copies a rectangle of the root window into a shared segment with the
// fourth byte of every pixel set to 0xFF by the server on the way: a Render
// composite from the root into a 32-bit pixmap over the segment. The copy is
// the only pass over the pixels. Any thread may read; the connection must
// outlive the reader.
class X11RenderRootReader
{
public:
    // Null when the server offers no Render, no shared pixmaps or no 32-bit
    // format with alpha, or when the root's visual has no Render format.
    static std::unique_ptr<X11RenderRootReader> Create(xcb_connection_t* connection, const xcb_screen_t* screen);

    X11RenderRootReader(const X11RenderRootReader&) = delete;
    X11RenderRootReader& operator=(const X11RenderRootReader&) = delete;

    // True once the rectangle's pixels are in the segment (stride width x 4,
    // from its start). After a refusal the reader answers false for good.
    bool Read(xcb_shm_seg_t segment, const QRect& rect);

private:
    X11RenderRootReader(xcb_connection_t* connection, xcb_window_t root, xcb_render_picture_t rootPicture,
                        xcb_render_pictformat_t opaqueFormat);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_render_picture_t m_rootPicture;
    xcb_render_pictformat_t m_opaqueFormat;
    std::atomic<bool> m_usable{true};
};

} // namespace Ostrane::Platform::X11
