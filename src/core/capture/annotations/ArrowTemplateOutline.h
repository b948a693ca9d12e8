#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/FloatPoint.h"

#include <QPainterPath>

namespace Ostrane::Core::Capture::Annotations {

// The two template arrow styles, Designed and Sharp, drawn as two filled
// outlines built on a 100 x 100 unit grid along the arrow. The screen and the
// bake fill the same outlines, so the preview and the result agree.
class ArrowTemplateOutline
{
public:
    struct Paths
    {
        QPainterPath Shaft;
        QPainterPath Head;

        bool IsEmpty() const { return Shaft.isEmpty() && Head.isEmpty(); }
    };

    ArrowTemplateOutline() = delete;

    static bool UsesTemplate(ArrowAnnotationStyle style)
    {
        return style == ArrowAnnotationStyle::Designed || style == ArrowAnnotationStyle::Sharp;
    }

    // Tip on the end point. Both paths empty when start and end are closer
    // than 1 unit.
    static Paths Straight(FloatPoint start, FloatPoint end, float thickness, ArrowAnnotationStyle style,
                          float headScale);
    // Along the quadratic curve; the head's notch lies on the end point and
    // its tip 25 x headScale beyond it. Empty without a usable head direction.
    static Paths Bent(FloatPoint start, FloatPoint end, FloatPoint control, float thickness, ArrowAnnotationStyle style,
                      float headScale);
};

} // namespace Ostrane::Core::Capture::Annotations
