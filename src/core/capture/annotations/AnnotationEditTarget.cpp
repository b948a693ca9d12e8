#include "core/capture/annotations/AnnotationEditTarget.h"

namespace Ostrane::Core::Capture::Annotations {

std::optional<ResizeCursorAxis> AnnotationEditTarget::CursorDirectionOf(HandleDirection handle)
{
    switch (handle) {
    case HandleDirection::TopLeft:
    case HandleDirection::BottomRight:
        return ResizeCursorAxis::NorthWestSouthEast;
    case HandleDirection::Top:
    case HandleDirection::Bottom:
        return ResizeCursorAxis::NorthSouth;
    case HandleDirection::TopRight:
    case HandleDirection::BottomLeft:
        return ResizeCursorAxis::NorthEastSouthWest;
    case HandleDirection::Right:
    case HandleDirection::Left:
        return ResizeCursorAxis::WestEast;
    default:
        return std::nullopt;
    }
}

} // namespace Ostrane::Core::Capture::Annotations
