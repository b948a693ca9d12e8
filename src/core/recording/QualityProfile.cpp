#include "core/recording/QualityProfile.h"

#include "base/util/Numeric.h"

#include <algorithm>

namespace Ostrane::Core {

QSize QualityProfiles::ScaledDims(const QualityProfile& profile, int sourceWidth, int sourceHeight)
{
    int width = sourceWidth;
    int height = sourceHeight;
    const int limit = profile.MaxHeight;
    if (limit > 0 && limit < sourceHeight) {
        width = SaturatingRoundToInt(double(limit) / sourceHeight * sourceWidth);
        height = limit;
    }
    width = std::max(width & ~1, 2);
    height = std::max(height & ~1, 2);
    return {width, height};
}

} // namespace Ostrane::Core
