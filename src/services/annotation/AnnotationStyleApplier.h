#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "services/annotation/AnnotationGestureSettings.h"
#include "services/annotation/AnnotationStylePart.h"

namespace Ostrane::Services {

// Restyles one shape from the toolbar's settings for the parts the user just
// changed. Parts that do not belong to the shape's kind are ignored.
class AnnotationStyleApplier
{
public:
    // Float differences up to this count as unchanged.
    static constexpr float Tolerance = 0.001f;

    AnnotationStyleApplier() = delete;

    // The restyled shape (same id), or null when nothing changed.
    static Core::Capture::Annotations::AnnotationShapePtr
    Apply(const Core::Capture::Annotations::AnnotationShapePtr& shape, const AnnotationGestureSettings& settings,
          AnnotationStyleParts parts);
};

} // namespace Ostrane::Services
