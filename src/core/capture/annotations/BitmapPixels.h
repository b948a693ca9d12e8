#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

namespace Ostrane::Core::Capture::Annotations {

// Pixel access for the 32-bit images the bake works on: opaque RGB32,
// straight ARGB32 and premultiplied ARGB32, all B, G, R, A in memory.
class BitmapPixels
{
public:
    BitmapPixels() = delete;

    // The formats whose pixels are read and written here without conversion.
    static bool IsDirect(QImage::Format format);

    static QRgb ToPremultiplied(QRgb pixel, QImage::Format format);
    static QRgb FromPremultiplied(QRgb premultiplied, QImage::Format format);

    // The area as straight ARGB32, for work on unpremultiplied bytes.
    static QImage CopyStraight(const QImage& bitmap, const QRect& area);
    // Replaces the pixels of bitmap at target.topLeft() with source's
    // sourceRect (straight ARGB32), converting into bitmap's format.
    static void WriteStraight(QImage& bitmap, const QPoint& target, const QImage& source, const QRect& sourceRect);
};

} // namespace Ostrane::Core::Capture::Annotations
