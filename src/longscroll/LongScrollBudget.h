#pragma once

#include "longscroll/ScrollAxis.h"

#include <QByteArrayView>
#include <QRect>

#include <functional>

namespace Ostrane::LongScroll {

// How long a stitched image the machine's free memory allows.
class LongScrollBudget
{
public:
    LongScrollBudget() = delete;

    static constexpr qint64 MinSessionBytes = qint64(256) * 1024 * 1024;
    static constexpr qint64 MaxSessionBytes = qint64(512) * 1024 * 1024;

    // The memory the system can give now (MemAvailable); 0 when unknown.
    // Never throws.
    static qint64 ReadAvailableBytes();
    // MemAvailable of a /proc/meminfo text in bytes; 0 when absent.
    static qint64 ParseMemAvailable(QByteArrayView meminfo);
    // Replaces where ReadAvailableBytes looks (null restores /proc/meminfo).
    static void SetAvailableBytesSource(std::function<qint64()> source);

    static qint64 SessionBudgetBytes(qint64 available);
    static qint64 CurrentAllowedBytes();
    static qint64 RowBytes(ScrollAxis axis, const QRect& region);
    static qint64 BytesForLength(ScrollAxis axis, const QRect& region, int length);
    static int ResolveAlongLength(ScrollAxis axis, const QRect& region, int reservedAlongLength);
};

} // namespace Ostrane::LongScroll
