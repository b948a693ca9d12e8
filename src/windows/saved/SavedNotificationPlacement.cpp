#include "windows/saved/SavedNotificationPlacement.h"

#include "base/util/Numeric.h"

#include <algorithm>

namespace Ostrane::Windows {

using Core::SaturatingRoundToInt;

QRect SavedNotificationPlacement::WorkArea(bool hasPrimaryScreen, const QRect& workingArea, const QRect& bounds)
{
    if (!hasPrimaryScreen)
        return {0, 0, 1280, 720};
    if (workingArea.width() <= 0 || workingArea.height() <= 0)
        return bounds;
    return workingArea;
}

QPoint SavedNotificationPlacement::PositionAtBottomCenter(const QRect& workArea, double scale, double windowWidth,
                                                          double windowHeight)
{
    if (!(scale > 0))
        scale = 1;
    const int margin = SaturatingRoundToInt(ShadowMargin * scale);
    const auto cardExtent = [scale](double window, int fallback) {
        if (!(window > 0))
            return SaturatingRoundToInt(fallback * scale);
        return SaturatingRoundToInt(scale * std::max(1.0, window - 2.0 * ShadowMargin));
    };
    const int cardWidth = cardExtent(windowWidth, FallbackCardWidth);
    const int cardHeight = cardExtent(windowHeight, FallbackCardHeight);

    const int horizontalGap = (workArea.width() - cardWidth) / 2;
    const int verticalGap = workArea.height() - cardHeight - BottomGap;
    const int x = (horizontalGap > 0 ? workArea.x() + horizontalGap : workArea.x()) - margin;
    const int y = (verticalGap > 0 ? workArea.y() + verticalGap : workArea.y()) - margin;
    return {x, y};
}

} // namespace Ostrane::Windows
