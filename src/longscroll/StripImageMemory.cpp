#include "longscroll/StripImageMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace Ostrane::LongScroll {
namespace {

constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t StripPageBytes = 4096;

void Release(void* memory)
{
    std::free(memory);
}

} // namespace

void* StripImageMemory::AllocatePixels(size_t bytes)
{
    const size_t alignment = bytes >= HugePage ? HugePage : StripPageBytes;
    const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    void* memory = std::aligned_alloc(alignment, rounded);
    if (memory && alignment == HugePage)
        (void)::madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}

QImage StripImageMemory::Allocate(const QSize& size, QImage::Format format)
{
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return QImage(size, format);
    const qsizetype stride = qsizetype(size.width()) * 4;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(size.height());
    if (bytes < HugePage)
        return QImage(size, format);
    void* memory = AllocatePixels(bytes);
    if (!memory)
        return QImage(size, format);
    QImage image(static_cast<uchar*>(memory), size.width(), size.height(), stride, format, Release, memory);
    if (image.isNull())
        Release(memory);
    return image;
}

QImage StripImageMemory::Copy(const QImage& image, const QRect& rectangle)
{
    const QRect area = rectangle.intersected(image.rect());
    const size_t bytes = static_cast<size_t>(area.width()) * 4 * static_cast<size_t>(area.height());
    if (area.isEmpty() || image.depth() != 32 || area != rectangle || bytes < HugePage)
        return image.copy(rectangle);
    QImage copy = Allocate(area.size(), image.format());
    if (copy.isNull())
        return image.copy(rectangle);
    const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(copy.scanLine(y), image.constScanLine(area.y() + y) + qsizetype(area.x()) * 4, rowBytes);
    return copy;
}

} // namespace Ostrane::LongScroll
