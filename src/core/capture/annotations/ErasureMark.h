#pragma once

#include "core/capture/annotations/FloatRect.h"

namespace Ostrane::Core::Capture::Annotations {

// One dab of an eraser: the rectangle itself, or the ellipse inscribed in it.
struct ErasureMark
{
    FloatRect Bounds;
    bool IsCircle = false;

    friend constexpr bool operator==(const ErasureMark&, const ErasureMark&) = default;
};

} // namespace Ostrane::Core::Capture::Annotations
