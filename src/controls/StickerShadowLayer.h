#pragma once

namespace Ostrane::Controls {

// The soft halo under a sticker card. For now only the fall-off of its rings;
// the layer itself grows here with the sticker window.
class StickerShadowLayer
{
public:
    StickerShadowLayer() = delete;

    // The standard normal distribution function. Ring alphas are rounded to
    // bytes, so this fixed approximation, not std::erfc, decides a halo's
    // pixels.
    static double NormalCdf(double x);
    // Complementary error function, Chebyshev fit (fractional error below
    // 1.2e-7).
    static double Erfc(double x);
};

} // namespace Ostrane::Controls
