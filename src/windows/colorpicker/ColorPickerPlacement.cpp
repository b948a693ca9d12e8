#include "windows/colorpicker/ColorPickerPlacement.h"

#include "base/util/Numeric.h"

#include <algorithm>

namespace Ostrane::Windows {
namespace {

int Pixels(double dips, double scale)
{
    return Core::SaturatingRoundToInt(dips * scale);
}

} // namespace

QRect ColorPickerPlacement::AreaFor(const QRect& monitor, const QList<QRect>& workAreas)
{
    const auto found = std::find_if(workAreas.cbegin(), workAreas.cend(),
                                    [&monitor](const QRect& area) { return area.intersects(monitor); });
    return found != workAreas.cend() ? *found : monitor;
}

QPoint ColorPickerPlacement::PositionWindow(QSizeF logicalSize, double scale, const QRect& area,
                                            const std::optional<Anchor>& anchor)
{
    if (!(scale > 0))
        scale = 1;
    const int width = Pixels(logicalSize.width(), scale);
    const int height = Pixels(logicalSize.height(), scale);
    const int areaBottom = area.y() + area.height();
    int x = 0, y = 0;
    if (anchor) {
        x = anchor->TopLeft.x() + (Pixels(anchor->LogicalWidth, scale) - width) / 2;
        const int gap = Pixels(GapDip, scale);
        const int below = anchor->Bottom + gap;
        y = below;
        if (below + height > areaBottom) {
            const int above = anchor->TopLeft.y() - height - gap;
            if (above >= area.y())
                y = above;
        }
    } else {
        x = area.x() + (area.width() - width) / 2;
        y = area.y() + (area.height() - height) / 2;
    }
    const int margin = Pixels(MarginDip, scale);
    const int left = area.x() + margin, top = area.y() + margin;
    x = std::clamp(x, left, std::max(left, area.x() + area.width() - width - margin));
    y = std::clamp(y, top, std::max(top, areaBottom - height - margin));
    return {x, y};
}

} // namespace Ostrane::Windows
