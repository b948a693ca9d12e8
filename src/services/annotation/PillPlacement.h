#pragma once

#include "core/capture/annotations/FloatRect.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace Ostrane::Services {

// Where a pill floats over a selected shape: 10 DIP above it, or 10 DIP
// below when there is no room above, centred over it and kept inside the
// host's pill area.
class PillPlacement
{
public:
    static constexpr double Gap = 10;

    PillPlacement() = delete;

    // The shape's rectangle in content pixels scaled by scale (DIPs per
    // content pixel) and moved by the layer's margin, in DIPs; none when the
    // scale or the scaled size is not positive.
    static std::optional<QRectF> ShapeRectInHost(const Core::Capture::Annotations::FloatRect& rect, double scale,
                                                 QPointF layerMargin);
    // The pill's top-left for a shape rectangle in DIPs.
    static QPointF TopLeft(const QRectF& shape, QSizeF pill, QSizeF clamp);
};

} // namespace Ostrane::Services
