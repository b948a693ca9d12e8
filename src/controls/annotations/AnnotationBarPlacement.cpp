#include "controls/annotations/AnnotationBarPlacement.h"

#include <algorithm>

namespace Ostrane::Controls {

AnnotationBarPlacement AnnotationBarPlacement::Compute(double iconWidth, double optionsWidth, double toolCenter)
{
    AnnotationBarPlacement placement;
    const double barWidth = std::max(iconWidth, optionsWidth);
    placement.IconShift = std::max(0.0, barWidth - iconWidth);
    if (optionsWidth <= 0) {
        placement.ArrowX = barWidth / 2;
        return placement;
    }
    const double center = toolCenter + placement.IconShift;
    placement.OptionsLeft = std::clamp(center - optionsWidth / 2, 0.0, std::max(0.0, barWidth - optionsWidth));
    const double low = placement.OptionsLeft + ArrowHalfWidth;
    const double high = placement.OptionsLeft + optionsWidth - ArrowHalfWidth;
    placement.ArrowX = low <= high ? std::clamp(center, low, high) : low;
    return placement;
}

} // namespace Ostrane::Controls
