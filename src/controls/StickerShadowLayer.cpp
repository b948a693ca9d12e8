#include "controls/StickerShadowLayer.h"

#include <cmath>

namespace Ostrane::Controls {

double StickerShadowLayer::NormalCdf(double x)
{
    return 0.5 * Erfc(x / -1.4142135623730951);
}

double StickerShadowLayer::Erfc(double x)
{
    const double t = 1.0 / (1.0 + 0.5 * std::abs(x));
    const double y =
        t * std::exp(
                -x * x - 1.26551223 +
                t * (1.00002368 +
                     t * (0.37409196 +
                          t * (0.09678418 +
                               t * (-0.18628806 +
                                    t * (0.27886807 + t * (-1.13520398 +
                                                           t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
    return x >= 0.0 ? y : 2.0 - y;
}

} // namespace Ostrane::Controls
