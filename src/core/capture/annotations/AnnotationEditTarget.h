#pragma once

#include "core/capture/selection/HandleDirection.h"

#include <cstdint>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// What a drag changes.
enum class AnnotationEditKind : std::int32_t
{
    None = 0,
    Move = 1,
    Resize = 2,
    ArrowStart = 3,
    ArrowEnd = 4,
    ArrowBend = 5,
    CounterTail = 6,
    CounterTailBend = 7,
};

enum class ResizeCursorAxis : std::int32_t
{
    NorthSouth = 0,
    WestEast = 1,
    NorthWestSouthEast = 2,
    NorthEastSouthWest = 3,
};

// What a drag has grabbed; the handle matters only for Resize. A kind above
// Move is a handle grab, Move a grab of the shape's body.
struct AnnotationEditTarget
{
    AnnotationEditKind Kind = AnnotationEditKind::None;
    HandleDirection Handle = HandleDirection::None;

    friend constexpr bool operator==(const AnnotationEditTarget&, const AnnotationEditTarget&) = default;

    // The resize cursor a handle shows; none for None and Center.
    static std::optional<ResizeCursorAxis> CursorDirectionOf(HandleDirection handle);
};

} // namespace Ostrane::Core::Capture::Annotations
