#pragma once

#include "platform/media/MediaFoundation.h"

#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Ostrane::Platform {

class X11ScreenGrabber;

// Frames of one fixed screen region for the in-process engine: each Capture
// reads the region again into the same pooled shared segment, draws the
// cursor when asked and scales the picture to the output size with an area
// filter. The part of the region outside the root window is black. HDR
// pixels need no helper on X11. One thread owns the object.
class NativeRecordingCapture
{
public:
    // Throws std::runtime_error "无法访问交互桌面" without an X server.
    NativeRecordingCapture(const QRect& region, int outputWidth, int outputHeight);
    ~NativeRecordingCapture();
    NativeRecordingCapture(const NativeRecordingCapture&) = delete;
    NativeRecordingCapture& operator=(const NativeRecordingCapture&) = delete;

    // The output pixels, B, G, R, X, rows top-down at output width x 4; valid
    // until the next Capture or Dispose. Throws "录屏桌面采集失败" when the
    // server did not deliver and "录屏缩放同步失败" when scaling failed.
    std::span<const uint8_t> Capture(bool drawCursor);
    void Dispose();

    // Where the region's pixels are read to; stays the same frame after frame.
    const uint8_t* SourcePixels() const;

    // Draws a premultiplied ARGB picture at (x, y) of a B, G, R, X frame,
    // clipped to the frame.
    static void BlendCursor(uint8_t* frame, const QSize& frameSize, qsizetype stride, std::span<const quint32> cursor,
                            const QSize& cursorSize, const QPoint& at);

private:
    QRect m_region;
    QSize m_output;
    QRect m_visible; // the region inside the root window
    std::unique_ptr<X11ScreenGrabber> m_grabber;
    std::vector<uint8_t> m_composed; // the region with black outside the root; only when it sticks out
    std::vector<uint8_t> m_scaled;
    SwsContextPtr m_scaler;
    bool m_disposed = false;
};

} // namespace Ostrane::Platform
