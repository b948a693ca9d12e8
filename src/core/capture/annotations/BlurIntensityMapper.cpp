#include "core/capture/annotations/BlurIntensityMapper.h"

#include "base/util/Numeric.h"

#include <algorithm>

namespace Ostrane::Core::Capture::Annotations {

double BlurIntensityMapper::UiToPhysical(int level)
{
    return std::clamp(level, MinLevel, MaxLevel) * 26.0 / 30.0;
}

int BlurIntensityMapper::UiLevelToMosaicBlockSize(int level)
{
    const int clamped = std::clamp(level, MinLevel, MaxLevel);
    const int size = SaturatingRoundToInt((clamped - 1) * 48.0 / 29.0) + 2;
    return std::clamp(size, 2, 50);
}

} // namespace Ostrane::Core::Capture::Annotations
