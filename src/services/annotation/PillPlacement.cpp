#include "services/annotation/PillPlacement.h"

#include <algorithm>

namespace Ostrane::Services {

std::optional<QRectF> PillPlacement::ShapeRectInHost(const Core::Capture::Annotations::FloatRect& rect, double scale,
                                                     QPointF layerMargin)
{
    const double width = rect.Width * scale;
    const double height = rect.Height * scale;
    if (!(scale > 0) || !(width > 0) || !(height > 0))
        return std::nullopt;
    return QRectF(rect.X * scale + layerMargin.x(), rect.Y * scale + layerMargin.y(), width, height);
}

QPointF PillPlacement::TopLeft(const QRectF& shape, QSizeF pill, QSizeF clamp)
{
    double top = shape.top() - pill.height() - Gap;
    if (top < 0)
        top = shape.top() + shape.height() + Gap;
    const double left = shape.left() + shape.width() / 2 - pill.width() / 2;
    const double maxLeft = std::max(0.0, clamp.width() - pill.width());
    const double maxTop = std::max(0.0, clamp.height() - pill.height());
    return {std::max(0.0, std::clamp(left, 0.0, maxLeft)), std::max(0.0, std::clamp(top, 0.0, maxTop))};
}

} // namespace Ostrane::Services
