#pragma once

namespace Ostrane::Core::Capture::Annotations {

// The strength level the user picks (1 ... 30) as a blur radius and a mosaic
// block size.
class BlurIntensityMapper
{
public:
    static constexpr int MinLevel = 1;
    static constexpr int MaxLevel = 30;

    BlurIntensityMapper() = delete;

    // 0.8667 ... 26 pixels.
    static double UiToPhysical(int level);
    // 2 ... 50 pixels.
    static int UiLevelToMosaicBlockSize(int level);
};

} // namespace Ostrane::Core::Capture::Annotations
