#include "core/capture/annotations/MosaicGrid.h"

#include "core/capture/annotations/BitmapPixels.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Core::Capture::Annotations {

namespace {

int AlignDown(int value, int origin, int size)
{
    return origin + size * static_cast<int>(std::floor(static_cast<double>(value - origin) / size));
}

int AlignUp(int value, int origin, int size)
{
    return origin + size * static_cast<int>(std::ceil(static_cast<double>(value - origin) / size));
}

// Every pixel of the block becomes the sample, alpha included: composited
// over a cut-out's edge, a transparent sample would leave the pixels it
// should hide visible.
void FillBlock(QImage& bitmap, const QRect& block, QRgb sample)
{
    for (int y = block.top(); y <= block.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        std::fill(row + block.left(), row + block.right() + 1, sample);
    }
}

} // namespace

QPoint MosaicGrid::BlockSample(QPoint blockTopLeft, int blockSize, QSize imageSize)
{
    const int half = blockSize / 2;
    return {std::clamp(blockTopLeft.x() + half, 0, std::max(0, imageSize.width() - 1)),
            std::clamp(blockTopLeft.y() + half, 0, std::max(0, imageSize.height() - 1))};
}

QRect MosaicGrid::AlignedArea(const QRect& rect, QPoint gridOrigin, int blockSize)
{
    const int e = std::max(1, blockSize);
    const int left = AlignDown(rect.left(), gridOrigin.x(), e);
    const int top = AlignDown(rect.top(), gridOrigin.y(), e);
    const int right = AlignUp(rect.left() + rect.width(), gridOrigin.x(), e);
    const int bottom = AlignUp(rect.top() + rect.height(), gridOrigin.y(), e);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void MosaicGrid::Apply(QImage& bitmap, const QRect& area, QPoint gridOrigin, int blockSize)
{
    if (bitmap.isNull() || !BitmapPixels::IsDirect(bitmap.format()))
        return;
    const QRect target = area.intersected(bitmap.rect());
    if (target.isEmpty())
        return;
    const int e = std::max(2, blockSize);
    // Blocks lie on the grid even where the aligned area leaves the image.
    const QRect aligned = AlignedArea(target, gridOrigin, e);
    for (int top = aligned.top(); top <= target.bottom(); top += e) {
        for (int left = aligned.left(); left <= target.right(); left += e) {
            const QRect block = QRect(left, top, e, e).intersected(target);
            if (block.isEmpty())
                continue;
            const QPoint at = BlockSample({left, top}, e, bitmap.size());
            const QRgb sample = reinterpret_cast<const QRgb*>(bitmap.constScanLine(at.y()))[at.x()];
            FillBlock(bitmap, block, sample);
        }
    }
}

QImage MosaicGrid::Downscale(const QImage& bitmap, int blockSize)
{
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
        return {};
    const QImage source =
        BitmapPixels::IsDirect(bitmap.format()) ? bitmap : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int e = std::max(2, blockSize);
    QImage blocks((source.width() + e - 1) / e, (source.height() + e - 1) / e, QImage::Format_ARGB32_Premultiplied);
    if (blocks.isNull())
        return {};
    const bool straight = source.format() == QImage::Format_ARGB32;
    const bool opaque = source.format() == QImage::Format_RGB32;
    for (int row = 0; row < blocks.height(); ++row) {
        auto* out = reinterpret_cast<QRgb*>(blocks.scanLine(row));
        for (int column = 0; column < blocks.width(); ++column) {
            const QPoint at = BlockSample({column * e, row * e}, e, source.size());
            const QRgb pixel = reinterpret_cast<const QRgb*>(source.constScanLine(at.y()))[at.x()];
            out[column] = opaque ? (pixel | 0xFF000000u) : straight ? qPremultiply(pixel) : pixel;
        }
    }
    return blocks;
}

} // namespace Ostrane::Core::Capture::Annotations
