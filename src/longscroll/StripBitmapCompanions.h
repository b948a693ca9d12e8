#pragma once

#include <QHash>
#include <QImage>

#include <memory>
#include <mutex>

namespace Ostrane::LongScroll {

// A bitmap shared by strips; the pointer's identity is the bitmap's.
using StripBitmap = std::shared_ptr<QImage>;

// What every bitmap that strips share has beside it: the lock of its pixels
// (taken by each reader or writer that may run beside the preview) and its
// thumbnails by across size. Found through one table that holds bitmaps
// weakly, so an entry goes with its bitmap.
class StripBitmapCompanion
{
public:
    std::recursive_mutex Lock;
    // Under Lock.
    QHash<int, StripBitmap> Thumbnails;

    // The companion of the bitmap, made on first use; null for none.
    static std::shared_ptr<StripBitmapCompanion> For(const StripBitmap& bitmap);
    // Live entries; for diagnostics and tests.
    static int Count();
};

} // namespace Ostrane::LongScroll
