#include "longscroll/StripImageMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace Ostrane::LongScroll {
namespace {

constexpr size_t HugePage = size_t(2) << 20;

void Release(void* memory)
{
    std::free(memory);
}

} // namespace

QImage StripImageMemory::Copy(const QImage& image, const QRect& rectangle)
{
    const QRect area = rectangle.intersected(image.rect());
    const int depth = image.depth();
    if (area.isEmpty() || depth != 32)
        return image.copy(rectangle);
    const qsizetype stride = qsizetype(area.width()) * 4;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(area.height());
    if (bytes < HugePage || area != rectangle)
        return image.copy(rectangle);
    const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* memory = std::aligned_alloc(HugePage, rounded);
    if (!memory)
        return image.copy(rectangle);
    (void)::madvise(memory, rounded, MADV_HUGEPAGE);
    auto* target = static_cast<uchar*>(memory);
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(target + y * stride, image.constScanLine(area.y() + y) + qsizetype(area.x()) * 4,
                    static_cast<size_t>(stride));
    QImage copy(target, area.width(), area.height(), stride, image.format(), Release, memory);
    if (copy.isNull())
        Release(memory);
    return copy;
}

} // namespace Ostrane::LongScroll
