#pragma once

#include "core/capture/annotations/AnnotationDipMapping.h"

#include <QRectF>

namespace Ostrane::Core::Capture::Annotations {

class AnnotationShape;

// The view areas a shape touches when drawn over the image, so a change
// repaints only those: the shape itself (borders, halos and anti-aliasing
// included) and, when selected, its outline and handles. Areas are in view
// units; an empty rectangle means nothing is drawn.
class AnnotationRepaintBounds
{
public:
    // Anti-aliasing and rounding to whole view pixels stay within this.
    static constexpr double Margin = 2.0;

    AnnotationRepaintBounds() = delete;

    static QRectF ShapeArea(const AnnotationShape& shape, const AnnotationDipMapping& mapping);
    static QRectF HandlesArea(const AnnotationShape& shape, const AnnotationDipMapping& mapping);
};

} // namespace Ostrane::Core::Capture::Annotations
