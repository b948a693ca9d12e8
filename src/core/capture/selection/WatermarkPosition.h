#pragma once

#include <cstdint>

namespace Ostrane::Core::Capture {

// Stored by member name in the WatermarkPosition setting.
enum class WatermarkPosition : std::int32_t
{
    Tile = 0,
    BottomRight = 1,
    BottomLeft = 2,
    TopRight = 3,
    TopLeft = 4,
    TopCenter = 5,
    BottomCenter = 6,
    Center = 7,
};

} // namespace Ostrane::Core::Capture
