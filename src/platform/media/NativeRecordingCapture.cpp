#include "platform/media/NativeRecordingCapture.h"

#include "platform/x11/X11ScreenGrabber.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libswscale/swscale.h>
}

namespace Ostrane::Platform {

namespace {

[[noreturn]] void Fail(const char* message)
{
    throw std::runtime_error(message);
}

size_t FrameBytes(int width, int height)
{
    size_t bytes = 0;
    if (width < 0 || height < 0 || __builtin_mul_overflow(size_t(width), size_t(height), &bytes) ||
        __builtin_mul_overflow(bytes, size_t(4), &bytes))
        throw std::overflow_error("算术运算溢出");
    return bytes;
}

} // namespace

NativeRecordingCapture::NativeRecordingCapture(const QRect& region, int outputWidth, int outputHeight)
    : m_region(region)
    , m_output(outputWidth, outputHeight)
{
    if (region.width() < 2 || region.height() < 2 || outputWidth < 1 || outputHeight < 1)
        throw std::invalid_argument("录制区域太小");
    try {
        m_grabber = std::make_unique<X11ScreenGrabber>();
        m_visible = region.intersected(m_grabber->VirtualScreenRect());
    } catch (const std::exception&) {
        m_grabber.reset();
        Fail("无法访问交互桌面");
    }
    m_grabber->HoldRegion(m_visible);
    if (m_visible != m_region)
        m_composed.assign(FrameBytes(region.width(), region.height()), 0);
    const int sourceWidth = region.width() & ~1;
    const int sourceHeight = region.height() & ~1;
    const bool direct = sourceWidth == region.width() && QSize(sourceWidth, sourceHeight) == m_output;
    if (!direct) {
        m_scaled.assign(FrameBytes(outputWidth, outputHeight), 0);
        m_scaler.reset(sws_getContext(sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, outputWidth, outputHeight,
                                      AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr));
        if (!m_scaler)
            Fail("录屏缩放同步失败");
    }
}

NativeRecordingCapture::~NativeRecordingCapture()
{
    Dispose();
}

void NativeRecordingCapture::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_scaler.reset();
    m_grabber.reset();
    m_composed = {};
    m_scaled = {};
}

const uint8_t* NativeRecordingCapture::SourcePixels() const
{
    if (!m_composed.empty())
        return m_composed.data();
    return m_grabber ? m_grabber->HeldPixels() : nullptr;
}

std::span<const uint8_t> NativeRecordingCapture::Capture(bool drawCursor)
{
    if (m_disposed)
        Fail("录屏桌面采集失败");
    const qsizetype stride = qsizetype(m_region.width()) * 4;
    uint8_t* source = nullptr;
    if (!m_visible.isEmpty() && !m_grabber->ReadHeldRegion())
        Fail("录屏桌面采集失败");
    if (m_composed.empty())
        source = m_grabber->HeldPixels();
    else {
        // Cleared each time: a cursor drawn over the black part must not stay.
        std::fill(m_composed.begin(), m_composed.end(), uint8_t(0));
        source = m_composed.data();
        const uint8_t* held = m_grabber->HeldPixels();
        const qsizetype rowBytes = qsizetype(m_visible.width()) * 4;
        const int dx = m_visible.x() - m_region.x();
        const int dy = m_visible.y() - m_region.y();
        for (int row = 0; held && row < m_visible.height(); ++row)
            std::memcpy(source + (dy + row) * stride + dx * 4, held + row * rowBytes, size_t(rowBytes));
    }
    if (drawCursor) {
        if (const std::optional<X11ScreenGrabber::Cursor> cursor = m_grabber->ReadCursor())
            BlendCursor(source, m_region.size(), stride, cursor->Pixels, cursor->Size,
                        cursor->Position - m_region.topLeft() - cursor->Hotspot);
    }
    if (!m_scaler)
        return {source, FrameBytes(m_output.width(), m_output.height())};
    const uint8_t* planes[] = {source};
    const int pitches[] = {int(stride)};
    uint8_t* outputs[] = {m_scaled.data()};
    const int outputPitches[] = {m_output.width() * 4};
    if (sws_scale(m_scaler.get(), planes, pitches, 0, m_region.height() & ~1, outputs, outputPitches) !=
        m_output.height())
        Fail("录屏缩放同步失败");
    return {m_scaled.data(), m_scaled.size()};
}

void NativeRecordingCapture::BlendCursor(uint8_t* frame, const QSize& frameSize, qsizetype stride,
                                         std::span<const quint32> cursor, const QSize& cursorSize, const QPoint& at)
{
    const int left = std::max(0, at.x());
    const int top = std::max(0, at.y());
    const int right = std::min(frameSize.width(), at.x() + cursorSize.width());
    const int bottom = std::min(frameSize.height(), at.y() + cursorSize.height());
    for (int y = top; y < bottom; ++y) {
        uint8_t* row = frame + y * stride;
        const quint32* from = cursor.data() + size_t(y - at.y()) * size_t(cursorSize.width());
        for (int x = left; x < right; ++x) {
            const quint32 pixel = from[x - at.x()];
            const uint32_t alpha = pixel >> 24;
            if (alpha == 0)
                continue;
            uint8_t* to = row + x * 4;
            const uint32_t keep = 255 - alpha;
            // Premultiplied: colour + destination x (1 - alpha).
            to[0] = uint8_t(std::min<uint32_t>(255, (pixel & 0xff) + (to[0] * keep + 127) / 255));
            to[1] = uint8_t(std::min<uint32_t>(255, ((pixel >> 8) & 0xff) + (to[1] * keep + 127) / 255));
            to[2] = uint8_t(std::min<uint32_t>(255, ((pixel >> 16) & 0xff) + (to[2] * keep + 127) / 255));
        }
    }
}

} // namespace Ostrane::Platform
