#pragma once

#include <QImage>

#include <cstddef>

namespace Ostrane::LongScroll {

// Strip bitmaps live for the whole run and only grow in number, and the
// composed image is written once, so each is fresh memory: on large ones the
// system is asked for huge pages, which spares thousands of page faults.
class StripImageMemory
{
public:
    StripImageMemory() = delete;

    // Memory for pixels, freed with std::free; large blocks start on a huge
    // page and ask for huge pages. Null on failure.
    static void* AllocatePixels(size_t bytes);
    // A new image of a 32-bit format whose pixels are left unset; null on failure.
    static QImage Allocate(const QSize& size, QImage::Format format);
    // A copy of the rectangle of the image in its format; null on failure.
    static QImage Copy(const QImage& image, const QRect& rectangle);
};

} // namespace Ostrane::LongScroll
