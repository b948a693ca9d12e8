#include "windows/ai/AiVisionWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

QSizeF AiVisionWindowGeometry::Restored(double storedWidth, double storedHeight)
{
    // NaN compares false and falls to the minimum.
    return {storedWidth > MinimumWidth ? storedWidth : MinimumWidth,
            storedHeight > MinimumHeight ? storedHeight : MinimumHeight};
}

std::optional<QSizeF> AiVisionWindowGeometry::ClampedToWorkArea(const QSizeF& size, const QSizeF& workAreaPixels,
                                                                double scale)
{
    if (!(scale > 0))
        scale = 1;
    const double maxWidth = workAreaPixels.width() / scale;
    const double maxHeight = workAreaPixels.height() / scale;
    if (!(maxWidth > 0) || !(maxHeight > 0))
        return std::nullopt;
    QSizeF clamped = size;
    if (clamped.width() > maxWidth)
        clamped.setWidth(std::max(maxWidth, MinimumWidth));
    if (clamped.height() > maxHeight)
        clamped.setHeight(std::max(maxHeight, MinimumHeight));
    return clamped;
}

bool AiVisionWindowGeometry::DiffersFromStored(const QSizeF& size, const QSizeF& stored)
{
    return std::abs(stored.width() - size.width()) > 1 || std::abs(stored.height() - size.height()) > 1;
}

} // namespace Ostrane::Windows
