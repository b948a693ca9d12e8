#include "core/capture/selection/GuidelineEngine.h"

#include <algorithm>
#include <cstdint>

namespace Ostrane::Core::Capture {

namespace {

QList<int> LinesAlong(std::int64_t start, std::int64_t length)
{
    // Ordered even for a rectangle that is not normalised.
    const std::int64_t a = std::min(start, start + length);
    const std::int64_t b = std::max(start, start + length);
    if (b - a < GuidelineEngine::MinCentredSide)
        return {static_cast<int>(a), static_cast<int>(b)};
    return {static_cast<int>(a), static_cast<int>(a + (b - a) / 2), static_cast<int>(b)};
}

} // namespace

QList<int> GuidelineEngine::VerticalLines(const QRect& rect)
{
    return LinesAlong(rect.x(), rect.width());
}

QList<int> GuidelineEngine::HorizontalLines(const QRect& rect)
{
    return LinesAlong(rect.y(), rect.height());
}

} // namespace Ostrane::Core::Capture
