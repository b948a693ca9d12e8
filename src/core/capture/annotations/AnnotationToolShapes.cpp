#include "core/capture/annotations/AnnotationToolShapes.h"

namespace Ostrane::Core::Capture::Annotations {

std::optional<AnnotationShapeKind> AnnotationToolShapes::KindOfTool(int tool)
{
    switch (tool) {
    case 1:
        return AnnotationShapeKind::Stroke;
    case 2:
        return AnnotationShapeKind::Arrow;
    case 4:
        return AnnotationShapeKind::Rectangle;
    case 5:
        return AnnotationShapeKind::Blur;
    case 6:
        return AnnotationShapeKind::Spotlight;
    case 7:
        return AnnotationShapeKind::Counter;
    default:
        return std::nullopt; // text, eraser and unknown tools draw no shape
    }
}

bool AnnotationToolShapes::MatchesTool(const AnnotationShape* shape, int tool)
{
    const std::optional<AnnotationShapeKind> kind = KindOfTool(tool);
    return shape && kind && shape->Kind() == *kind;
}

} // namespace Ostrane::Core::Capture::Annotations
