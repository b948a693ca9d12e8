#include "windows/translation/TranslationResultGeometry.h"

#include "base/util/Numeric.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

namespace {

bool InRange(double value, double low, double high)
{
    // NaN compares false and so falls out of every range.
    return value >= low && value <= high;
}

bool Store(double& stored, double current)
{
    if (!(std::abs(stored - current) > 1) && !std::isnan(stored))
        return false;
    stored = Core::RoundHalfEven(current);
    return true;
}

} // namespace

double TranslationResultGeometry::ClampDrawerWidth(double width)
{
    return std::clamp(width, MinDrawerWidth, MaxDrawerWidth);
}

double TranslationResultGeometry::ClampDrawerHeight(double height)
{
    return std::clamp(height, MinDrawerHeight, MaxDrawerHeight);
}

std::optional<double> TranslationResultGeometry::RestoredSide(double stored, double minimum)
{
    if (!(stored >= minimum) || std::isinf(stored))
        return std::nullopt;
    return stored;
}

double TranslationResultGeometry::RestoredDrawerWidth(double stored)
{
    return InRange(stored, MinDrawerWidth, MaxDrawerWidth) ? stored : DefaultDrawerWidth;
}

double TranslationResultGeometry::RestoredDrawerHeight(double stored)
{
    return InRange(stored, MinDrawerHeight, MaxDrawerHeight) ? stored : DefaultDrawerHeight;
}

bool TranslationResultGeometry::UpdateStored(Sizes& stored, const Sizes& current)
{
    bool changed = Store(stored.WindowWidth, current.WindowWidth);
    changed = Store(stored.WindowHeight, current.WindowHeight) || changed;
    changed = Store(stored.DrawerWidth, current.DrawerWidth) || changed;
    changed = Store(stored.DrawerHeight, current.DrawerHeight) || changed;
    return changed;
}

std::optional<QSizeF> TranslationResultGeometry::FittedToWorkArea(const QSizeF& size, const QSizeF& workAreaPixels,
                                                                  double scale)
{
    if (!(scale > 0))
        scale = 1;
    const double availableWidth = workAreaPixels.width() / scale;
    const double availableHeight = workAreaPixels.height() / scale;
    if (!(availableWidth > 0) || !(availableHeight > 0))
        return std::nullopt;
    QSizeF fitted = size;
    if (availableWidth < fitted.width())
        fitted.setWidth(std::max(availableWidth, MinimumWidth));
    if (availableHeight < fitted.height())
        fitted.setHeight(std::max(availableHeight, MinimumHeight));
    if (fitted == size)
        return std::nullopt;
    return fitted;
}

} // namespace Ostrane::Windows
