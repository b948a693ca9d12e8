#pragma once

#include "core/capture/annotations/AnnotationDipMapping.h"

#include <QRgb>

class QPainter;

namespace Ostrane::Core::Capture::Annotations {
class AnnotationShape;
}

namespace Ostrane::Controls {

// The outline and drag handles of the selected shape. The handles sit where
// the hit tests accept a grab.
class SelectionHandlePainter
{
public:
    static constexpr QRgb SelectionBlue = 0xFF4CC2FF;
    static constexpr QRgb SpotlightBlue = 0xFF3388FF;

    SelectionHandlePainter() = delete;

    static void Draw(QPainter& context, const Core::Capture::Annotations::AnnotationShape& shape,
                     const Core::Capture::Annotations::AnnotationDipMapping& mapping);
};

} // namespace Ostrane::Controls
