#include "core/capture/CapturedFrame.h"

#include <cstring>
#include <stdexcept>

namespace Ostrane::Core::Capture {

CapturedFrame::CapturedFrame(QImage fullScreen, const QRect& virtualRect, double dpiScale)
    : m_fullScreen(std::move(fullScreen))
    , m_virtualRect(virtualRect)
    , m_dpiScale(dpiScale > 0 ? dpiScale : 1.0)
    , m_capturedAtUtc(QDateTime::currentDateTimeUtc())
{
    if (m_fullScreen.isNull())
        throw std::invalid_argument("fullScreen");
    if (m_fullScreen.format() == QImage::Format_RGB32 && m_fullScreen.bytesPerLine() == m_fullScreen.width() * 4)
        m_stride = static_cast<int>(m_fullScreen.bytesPerLine());
}

bool CapturedFrame::HasOpaqueDib() const
{
    return !m_disposed && m_stride > 0;
}

bool CapturedFrame::TryCopyOpaqueDibTo(uchar* destination, qsizetype destinationStride, int destinationRows) const
{
    if (m_disposed)
        throw std::logic_error("CapturedFrame");
    if (m_stride <= 0)
        return false;
    const int height = m_fullScreen.height();
    if (!destination || destinationStride < m_stride || destinationRows < height)
        throw std::invalid_argument("目标缓冲区不足以容纳截图像素");

    const uchar* source = m_fullScreen.constBits();
    if (destinationStride == m_stride) {
        std::memcpy(destination, source, static_cast<size_t>(m_stride) * static_cast<size_t>(height));
        return true;
    }
    for (int row = 0; row < height; ++row)
        std::memcpy(destination + row * destinationStride, source + static_cast<qsizetype>(row) * m_stride,
                    static_cast<size_t>(m_stride));
    return true;
}

void CapturedFrame::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_fullScreen = QImage();
    m_stride = 0;
}

} // namespace Ostrane::Core::Capture
