#pragma once

#include <cstdint>

namespace Ostrane::Core::Capture {

// A resize handle of a selection or an annotation. The three arrow handles
// reuse it: Left is the start, Right the end, Center the control point.
enum class HandleDirection : std::int32_t
{
    None = 0,
    Center = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    BottomLeft = 8,
    Left = 9,
};

} // namespace Ostrane::Core::Capture
