#pragma once

#include <QImage>

namespace Ostrane::LongScroll {

// Strip bitmaps live for the whole run and only grow in number, so each is
// fresh memory: on large ones the system is asked for huge pages, which
// spares thousands of page faults per strip.
class StripImageMemory
{
public:
    StripImageMemory() = delete;

    // A copy of the rectangle of the image in its format; null on failure.
    static QImage Copy(const QImage& image, const QRect& rectangle);
};

} // namespace Ostrane::LongScroll
