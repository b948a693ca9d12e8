#pragma once

#include "longscroll/ScrollAxis.h"

#include <QRect>

#include <array>
#include <optional>

namespace Ostrane::LongScroll {

// Where the preview goes: the chosen rectangle, the candidate it came from,
// and whether no candidate qualified.
struct PlacementResult
{
    QRect Rect;
    int Index = 0;
    bool Fallback = false;
};

// The preview beside the region: left or right of a vertical capture
// (bottoms aligned), above or below a horizontal one (right edges aligned),
// inside the monitor, off the region and, when possible, off the bar.
// Physical pixels; touching edges do not intersect.
class LongScrollPreviewPlacer
{
public:
    LongScrollPreviewPlacer() = delete;

    static constexpr int RegionGap = 10;
    static constexpr int AvoidGap = 8;

    // The preferred candidate first.
    static std::array<QRect, 2> BuildCandidates(const QRect& region, ScrollAxis axis, int width, int height,
                                                bool preferLeft, bool preferBelow);
    // Moved inside the bounds with its size kept; a larger one is pinned to
    // the left or top edge.
    static QRect ClampRect(const QRect& rect, const QRect& bounds);
    static PlacementResult SolveCore(const QRect& region, const std::optional<QRect>& avoid, ScrollAxis axis, int width,
                                     int height, const QRect& monitor, bool preferLeft, bool preferBelow,
                                     bool firstOnly);

    static bool Intersects(const QRect& a, const QRect& b);
    static QRect Inflated(const QRect& rect, int by);
};

} // namespace Ostrane::LongScroll
