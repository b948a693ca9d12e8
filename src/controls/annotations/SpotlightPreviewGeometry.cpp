#include "controls/annotations/SpotlightPreviewGeometry.h"

#include "core/capture/annotations/SpotlightShape.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

using namespace Core::Capture::Annotations;

double SpotlightPreviewGeometry::CornerRadius(const SpotlightShape& spotlight, const QRectF& rect,
                                              const Mapping& mapping)
{
    return std::clamp(mapping.Length(spotlight.CornerRadius()), 0.0, std::min(rect.width(), rect.height()) / 2);
}

std::optional<QPainterPath> SpotlightPreviewGeometry::Outline(const SpotlightShape& spotlight, const Mapping& mapping)
{
    const QRectF r = mapping.ToDip(spotlight.Rect());
    if (!(r.width() > 0) || !(r.height() > 0))
        return std::nullopt;
    QPainterPath path;
    if (spotlight.ShapeKind() == SpotlightShapeKind::Ellipse) {
        path.addEllipse(r);
    } else {
        const double radius = CornerRadius(spotlight, r, mapping);
        path.addRoundedRect(r, radius, radius);
    }
    return path;
}

std::optional<QPainterPath> SpotlightPreviewGeometry::Union(const SpotlightList& spotlights, const Mapping& mapping)
{
    std::optional<QPainterPath> united;
    for (const auto& spotlight : spotlights) {
        const std::optional<QPainterPath> outline = Outline(*spotlight, mapping);
        if (!outline)
            continue;
        united = united ? united->united(*outline) : *outline;
    }
    return united;
}

std::optional<QPainterPath> SpotlightPreviewGeometry::Offset(const QRectF& r, double radius, SpotlightShapeKind kind,
                                                             double o)
{
    if (2 * std::abs(o) >= r.width() + 2 * o || 2 * std::abs(o) >= r.height() + 2 * o)
        return std::nullopt;
    const QRectF grown(r.x() - o, r.y() - o, r.width() + 2 * o, r.height() + 2 * o);
    QPainterPath path;
    if (kind == SpotlightShapeKind::Ellipse) {
        path.addEllipse(grown);
    } else {
        const double rounded = std::min(std::max(radius + o, 0.0), std::min(grown.width(), grown.height()) / 2);
        path.addRoundedRect(grown, rounded, rounded);
    }
    return path;
}

std::optional<QPainterPath> SpotlightPreviewGeometry::MergedRing(const SpotlightShape& spotlight,
                                                                 const QPainterPath& partnersUnion,
                                                                 const Mapping& mapping)
{
    const QRectF r = mapping.ToDip(spotlight.Rect());
    if (!(r.width() > 0) || !(r.height() > 0))
        return std::nullopt;
    const double half = std::max(1.0, mapping.Length(spotlight.StrokeThickness())) / 2;
    const double radius = CornerRadius(spotlight, r, mapping);
    const std::optional<QPainterPath> outer = Offset(r, radius, spotlight.ShapeKind(), half);
    if (!outer)
        return std::nullopt;
    const std::optional<QPainterPath> inner = Offset(r, radius, spotlight.ShapeKind(), -half);
    const QPainterPath ring = inner ? outer->subtracted(*inner) : *outer;
    return ring.subtracted(partnersUnion);
}

} // namespace Ostrane::Controls
