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

// Moves the edges the handle drags by the pointer's offset; None and Center
// move nothing. Callers normalise the result in their own coordinate type.
template<typename T> void MoveHandleEdges(HandleDirection handle, T dx, T dy, T& left, T& top, T& right, T& bottom)
{
    switch (handle) {
    case HandleDirection::TopLeft:
        left += dx;
        top += dy;
        break;
    case HandleDirection::Top:
        top += dy;
        break;
    case HandleDirection::TopRight:
        top += dy;
        right += dx;
        break;
    case HandleDirection::Right:
        right += dx;
        break;
    case HandleDirection::BottomRight:
        right += dx;
        bottom += dy;
        break;
    case HandleDirection::Bottom:
        bottom += dy;
        break;
    case HandleDirection::BottomLeft:
        left += dx;
        bottom += dy;
        break;
    case HandleDirection::Left:
        left += dx;
        break;
    case HandleDirection::None:
    case HandleDirection::Center:
        break;
    }
}

} // namespace Ostrane::Core::Capture
