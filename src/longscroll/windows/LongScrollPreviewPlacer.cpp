#include "longscroll/windows/LongScrollPreviewPlacer.h"

#include <algorithm>

namespace Ostrane::LongScroll {

namespace {

int OuterRight(const QRect& r)
{
    return r.x() + r.width();
}

int OuterBottom(const QRect& r)
{
    return r.y() + r.height();
}

} // namespace

bool LongScrollPreviewPlacer::Intersects(const QRect& a, const QRect& b)
{
    return a.x() < OuterRight(b) && b.x() < OuterRight(a) && a.y() < OuterBottom(b) && b.y() < OuterBottom(a);
}

QRect LongScrollPreviewPlacer::Inflated(const QRect& rect, int by)
{
    return QRect(rect.x() - by, rect.y() - by, rect.width() + 2 * by, rect.height() + 2 * by);
}

std::array<QRect, 2> LongScrollPreviewPlacer::BuildCandidates(const QRect& region, ScrollAxis axis, int width,
                                                              int height, bool preferLeft, bool preferBelow)
{
    if (axis == ScrollAxis::Horizontal) {
        const int x = OuterRight(region) - width;
        const QRect below(x, OuterBottom(region) + RegionGap, width, height);
        const QRect above(x, region.y() - RegionGap - height, width, height);
        return preferBelow ? std::array{below, above} : std::array{above, below};
    }
    const int y = OuterBottom(region) - height;
    const QRect right(OuterRight(region) + RegionGap, y, width, height);
    const QRect left(region.x() - RegionGap - width, y, width, height);
    return preferLeft ? std::array{left, right} : std::array{right, left};
}

QRect LongScrollPreviewPlacer::ClampRect(const QRect& rect, const QRect& bounds)
{
    const int x = std::clamp(rect.x(), bounds.x(), std::max(bounds.x(), OuterRight(bounds) - rect.width()));
    const int y = std::clamp(rect.y(), bounds.y(), std::max(bounds.y(), OuterBottom(bounds) - rect.height()));
    return QRect(x, y, rect.width(), rect.height());
}

PlacementResult LongScrollPreviewPlacer::SolveCore(const QRect& region, const std::optional<QRect>& avoid,
                                                   ScrollAxis axis, int width, int height, const QRect& monitor,
                                                   bool preferLeft, bool preferBelow, bool firstOnly)
{
    width = std::max(1, width);
    height = std::max(1, height);
    const std::array<QRect, 2> candidates = BuildCandidates(region, axis, width, height, preferLeft, preferBelow);
    const QRect guard = Inflated(region, RegionGap);
    const std::optional<QRect> avoidGuard = avoid ? std::optional(Inflated(*avoid, AvoidGap)) : std::nullopt;
    const int count = firstOnly ? 1 : 2;
    for (int index = 0; index < count; ++index) {
        const QRect clamped = ClampRect(candidates[index], monitor);
        if (Intersects(clamped, guard))
            continue;
        if (!avoidGuard || !Intersects(clamped, *avoidGuard))
            return PlacementResult{clamped, index, false};
    }
    return PlacementResult{ClampRect(candidates[0], monitor), 0, true};
}

} // namespace Ostrane::LongScroll
