#pragma once

#include <QDateTime>
#include <QImage>
#include <QRect>

namespace Ostrane::Core::Capture {

// The grabbed virtual screen: one opaque 32-bit top-down picture (stride
// width x 4) covering VirtualRect in physical pixels, its DPI scale and the
// UTC time it was taken. One owner at a time; not synchronised.
class CapturedFrame
{
public:
    // fullScreen must be Format_RGB32 with stride width x 4 to count as an
    // opaque DIB; it may wrap foreign memory through its cleanup function.
    // A dpiScale of 0 or less is stored as 1.
    CapturedFrame(QImage fullScreen, const QRect& virtualRect, double dpiScale);
    ~CapturedFrame() = default;

    CapturedFrame(const CapturedFrame&) = delete;
    CapturedFrame& operator=(const CapturedFrame&) = delete;
    CapturedFrame(CapturedFrame&&) = default;
    CapturedFrame& operator=(CapturedFrame&&) = default;

    const QImage& FullScreen() const { return m_fullScreen; }
    const QRect& VirtualRect() const { return m_virtualRect; }
    double DpiScale() const { return m_dpiScale; }
    const QDateTime& CapturedAtUtc() const { return m_capturedAtUtc; }
    int Stride() const { return m_stride; }
    bool IsDisposed() const { return m_disposed; }

    bool HasOpaqueDib() const;

    // Copies the pixels into a caller's buffer: one block when the strides
    // match, else row by row (bytes past Stride in each row are left alone).
    // False when there is no opaque pixel block; throws std::invalid_argument
    // "目标缓冲区不足以容纳截图像素" for a short buffer and std::logic_error
    // once disposed.
    bool TryCopyOpaqueDibTo(uchar* destination, qsizetype destinationStride, int destinationRows) const;

    // Releases the pixels; a second call does nothing.
    void Dispose();

private:
    QImage m_fullScreen;
    QRect m_virtualRect;
    double m_dpiScale;
    QDateTime m_capturedAtUtc;
    int m_stride = 0;
    bool m_disposed = false;
};

} // namespace Ostrane::Core::Capture
