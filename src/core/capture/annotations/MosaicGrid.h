#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace Ostrane::Core::Capture::Annotations {

// Square mosaic blocks on a grid anchored at one origin (the virtual screen's
// corner for a capture, the image's for a sticker), so neighbouring mosaics
// and the on-screen preview share their blocks. Each block takes the colour
// of one pixel, the one holding its centre.
class MosaicGrid
{
public:
    MosaicGrid() = delete;

    // The pixel whose colour the block starting at blockTopLeft shows, clamped
    // into the image: a block cut by the image edge still samples inside it.
    static QPoint BlockSample(QPoint blockTopLeft, int blockSize, QSize imageSize);
    // The rectangle grown outwards to whole grid squares.
    static QRect AlignedArea(const QRect& rect, QPoint gridOrigin, int blockSize);
    // Pixelates the pixels of area (bitmap space) in place: every grid block
    // it meets takes its sample's value, inside area only. A 32-bit pixel
    // copied whole is the same in straight and premultiplied form. Only
    // RGB32, ARGB32 and premultiplied ARGB32.
    static void Apply(QImage& bitmap, const QRect& area, QPoint gridOrigin, int blockSize);
    // One pixel per block of the grid anchored at the image's corner, each
    // the block's sample: drawn back scaled by blockSize without smoothing, it
    // shows the same blocks as Apply. Premultiplied; null for a null image.
    static QImage Downscale(const QImage& bitmap, int blockSize);
};

} // namespace Ostrane::Core::Capture::Annotations
