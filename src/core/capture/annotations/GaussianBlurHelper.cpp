#include "core/capture/annotations/GaussianBlurHelper.h"

#include "core/capture/annotations/BitmapPixels.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace Ostrane::Core::Capture::Annotations {

namespace {

constexpr double MinSigma = 0.1;
constexpr int Channels = 4;

std::uint8_t ToByte(float sum)
{
    // The pool's threads round to nearest, halves to even.
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(sum), 0.0f, 255.0f));
}

// One pass over rows: out row y from in, taps along x (horizontal) or y.
class BlurPass
{
public:
    BlurPass(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, int width, int height,
             qsizetype stride, const QList<float>& kernel)
        : m_in(in)
        , m_out(out)
        , m_width(width)
        , m_height(height)
        , m_stride(stride)
        , m_kernel(kernel)
        , m_radius(static_cast<int>(kernel.size() / 2))
    {}

    void Horizontal(int y) const
    {
        // The row with its edge pixels repeated r times on each side, so
        // every tap is one contiguous run that the compiler vectorises; the
        // taps still add up in order, as a sum per pixel would.
        const std::uint8_t* in = m_in.data() + y * m_stride;
        const int count = m_width * Channels;
        std::vector<float> padded(static_cast<size_t>(count + 2 * m_radius * Channels));
        for (int x = -m_radius; x < m_width + m_radius; ++x) {
            const std::uint8_t* p = in + std::clamp(x, 0, m_width - 1) * Channels;
            for (int c = 0; c < Channels; ++c)
                padded[static_cast<size_t>((x + m_radius) * Channels + c)] = p[c];
        }
        std::vector<float> sum(static_cast<size_t>(count), 0.0f);
        for (int j = 0; j <= 2 * m_radius; ++j) {
            const float w = m_kernel[j];
            const float* tap = padded.data() + j * Channels;
            for (int i = 0; i < count; ++i)
                sum[static_cast<size_t>(i)] += w * tap[i];
        }
        std::uint8_t* out = m_out.data() + y * m_stride;
        for (int i = 0; i < count; ++i)
            out[i] = ToByte(sum[static_cast<size_t>(i)]);
    }

    void Vertical(int y) const
    {
        const int count = m_width * Channels;
        std::vector<float> sum(static_cast<size_t>(count), 0.0f);
        for (int j = -m_radius; j <= m_radius; ++j) {
            const std::uint8_t* in = m_in.data() + std::clamp(y + j, 0, m_height - 1) * m_stride;
            const float w = m_kernel[j + m_radius];
            for (int i = 0; i < count; ++i)
                sum[static_cast<size_t>(i)] += w * in[i];
        }
        std::uint8_t* out = m_out.data() + y * m_stride;
        for (int i = 0; i < count; ++i)
            out[i] = ToByte(sum[static_cast<size_t>(i)]);
    }

private:
    const std::vector<std::uint8_t>& m_in;
    std::vector<std::uint8_t>& m_out;
    int m_width;
    int m_height;
    qsizetype m_stride;
    const QList<float>& m_kernel;
    int m_radius;
};

// The blur proper, on an RGB32 or ARGB32 image whose bytes are straight.
void BlurStraight(QImage& bitmap, double sigma)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    const qsizetype stride = bitmap.bytesPerLine();
    const auto bytes = static_cast<size_t>(stride * height);
    const QList<float> kernel = GaussianBlurHelper::Kernel(sigma);

    std::vector<std::uint8_t> source(bitmap.constBits(), bitmap.constBits() + bytes);
    std::vector<std::uint8_t> middle(bytes);
    std::vector<std::uint8_t> destination(bytes);
    std::vector<int> rows(static_cast<size_t>(height));
    std::iota(rows.begin(), rows.end(), 0);

    const BlurPass horizontal(source, middle, width, height, stride, kernel);
    QtConcurrent::blockingMap(rows, [&](int y) { horizontal.Horizontal(y); });
    const BlurPass vertical(middle, destination, width, height, stride, kernel);
    QtConcurrent::blockingMap(rows, [&](int y) { vertical.Vertical(y); });

    std::memcpy(bitmap.bits(), destination.data(), bytes);
}

} // namespace

int GaussianBlurHelper::KernelRadius(double sigma)
{
    const double s = std::max(0.5, sigma);
    return std::clamp(static_cast<int>(std::ceil(2 * s)), 1, MaxRadius);
}

QList<float> GaussianBlurHelper::Kernel(double sigma)
{
    const double s = std::max(0.5, sigma);
    const int r = KernelRadius(s);
    std::vector<double> weights;
    weights.reserve(static_cast<size_t>(2 * r + 1));
    double total = 0;
    for (int j = -r; j <= r; ++j) {
        weights.push_back(std::exp(-(static_cast<double>(j) * j) / (2 * s * s)));
        total += weights.back();
    }
    QList<float> kernel;
    kernel.reserve(static_cast<qsizetype>(weights.size()));
    for (const double w : weights)
        kernel.append(static_cast<float>(w / total));
    return kernel;
}

void GaussianBlurHelper::ApplyGaussianBlurDirect(QImage& bitmap, double sigma)
{
    if (bitmap.isNull() || bitmap.width() < 2 || bitmap.height() < 2 || !(sigma > MinSigma))
        return;
    const QImage::Format format = bitmap.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) {
        BlurStraight(bitmap, sigma);
        return;
    }
    bitmap.convertTo(QImage::Format_ARGB32);
    BlurStraight(bitmap, sigma);
    bitmap.convertTo(format);
}

void GaussianBlurHelper::ApplyGaussianBlur(QImage& bitmap, const QRect& rect, double sigma)
{
    if (bitmap.isNull() || rect.width() < 2 || rect.height() < 2 || !(sigma > MinSigma))
        return;
    const QRect clipped = rect.intersected(bitmap.rect());
    if (clipped.width() < 2 || clipped.height() < 2)
        return;
    if (clipped == bitmap.rect()) {
        ApplyGaussianBlurDirect(bitmap, sigma);
        return;
    }
    const int margin = KernelRadius(sigma) + 2;
    const QRect widened = clipped.adjusted(-margin, -margin, margin, margin).intersected(bitmap.rect());
    if (widened.width() <= 1 || widened.height() <= 1)
        return;
    QImage area = BitmapPixels::CopyStraight(bitmap, widened);
    BlurStraight(area, sigma);
    BitmapPixels::WriteStraight(bitmap, clipped.topLeft(), area, clipped.translated(-widened.topLeft()));
}

QImage GaussianBlurHelper::CreateBlurredLayer(const QImage& bitmap, double sigma, int downscaleFactor)
{
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
        return {};
    const int f = std::max(1, downscaleFactor);
    const QSize size(std::max(1, (bitmap.width() + f - 1) / f), std::max(1, (bitmap.height() + f - 1) / f));
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return {};
    {
        QPainter painter(&layer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), bitmap, QRectF(bitmap.rect()));
    }
    layer.convertTo(QImage::Format_ARGB32);
    ApplyGaussianBlurDirect(layer, sigma / f);
    return layer;
}

} // namespace Ostrane::Core::Capture::Annotations
