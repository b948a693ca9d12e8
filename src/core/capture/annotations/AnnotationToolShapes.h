#pragma once

#include "core/capture/annotations/AnnotationShape.h"

#include <optional>

namespace Ostrane::Core::Capture::Annotations {

// Which shape kind each tool of the shared annotation toolbar draws (its
// numbering: 1 brush, 2 arrow, 3 text, 4 rectangle, 5 mosaic, 6 spotlight,
// 7 counter, 8 eraser).
class AnnotationToolShapes
{
public:
    AnnotationToolShapes() = delete;

    static std::optional<AnnotationShapeKind> KindOfTool(int tool);
    static bool MatchesTool(const AnnotationShape* shape, int tool);
};

} // namespace Ostrane::Core::Capture::Annotations
