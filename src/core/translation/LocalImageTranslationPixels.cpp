#include "core/translation/LocalImageTranslation.h"

#include <algorithm>
#include <cstring>

namespace Ostrane::Core {

std::vector<quint32> LocalImageTranslation::ReadPixels(const QImage& bitmap)
{
    const QImage argb = bitmap.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    std::vector<quint32> pixels(static_cast<size_t>(width) * static_cast<size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width, argb.constScanLine(y), width * sizeof(quint32));
    return pixels;
}

void LocalImageTranslation::WritePixels(QImage& bitmap, std::span<const quint32> pixels)
{
    if (bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_ARGB32);
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(bitmap.scanLine(y), pixels.data() + static_cast<size_t>(y) * width, width * sizeof(quint32));
}

double LocalImageTranslation::Overlap(const QRectF& a, const QRectF& b)
{
    const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    const double intersection = width > 0 && height > 0 ? width * height : 0.0;
    const double denominator = a.width() * a.height() + b.width() * b.height() - intersection;
    return denominator > 0 ? intersection / denominator : 0.0;
}

} // namespace Ostrane::Core
