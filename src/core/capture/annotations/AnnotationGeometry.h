#pragma once

#include "core/capture/annotations/AnnotationEditTarget.h"
#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/FloatRect.h"

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// The geometric rules of drawing and editing shapes. Optional bounds are a
// rectangle the result must stay inside; without them nothing is constrained.
class AnnotationGeometry
{
public:
    static constexpr float MinSpotlightSize = 10.0f;

    AnnotationGeometry() = delete;

    static FloatRect NormalizeRect(FloatPoint a, FloatPoint b);
    // Shift-drag: the square follows the shorter drag extent and the room
    // the bounds leave in the drag direction.
    static FloatRect SquareFromDrag(FloatPoint start, FloatPoint current,
                                    const std::optional<FloatRect>& bounds = std::nullopt);
    // Onto the nearest 45-degree direction, keeping the dragged length.
    static FloatPoint SnapStraightLine(FloatPoint start, FloatPoint end);
    // A handle dragged past the opposite edge flips the rectangle.
    static FloatRect ResizeRect(const FloatRect& rect, HandleDirection handle, float dx, float dy);
    // Throws std::invalid_argument for bounds with a negative side.
    static FloatRect ClampRect(const FloatRect& rect, const FloatRect& bounds);
    static FloatRect TranslateAndClampRect(const FloatRect& rect, float dx, float dy,
                                           const std::optional<FloatRect>& bounds);
    // The input rectangle when the result would be smaller than the minimum.
    static FloatRect ResizeAndClampRect(const FloatRect& rect, HandleDirection handle, float dx, float dy,
                                        const std::optional<FloatRect>& bounds, float minimum);
    static FloatRect EditedRect(const FloatRect& rect, const AnnotationEditTarget& target, float dx, float dy);
    static FloatPoint Offset(FloatPoint point, float dx, float dy);

    // Geometry from the shape at drag start moved by the whole drag; style
    // from the current shape, so style changes during a drag survive it.
    // None for erasers and for shapes of different kinds.
    static AnnotationShapePtr EditShape(const AnnotationShapePtr& startShape, const AnnotationShapePtr& currentShape,
                                        const AnnotationEditTarget& target, FloatPoint startPoint,
                                        FloatPoint currentPoint, const std::optional<FloatRect>& bounds = std::nullopt);
    static AnnotationShapePtr Translate(const AnnotationShapePtr& shape, float dx, float dy,
                                        const std::optional<FloatRect>& bounds = std::nullopt);
};

} // namespace Ostrane::Core::Capture::Annotations
