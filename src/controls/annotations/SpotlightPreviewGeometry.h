#pragma once

#include "core/capture/annotations/AnnotationDipMapping.h"
#include "core/capture/annotations/AnnotationEnums.h"

#include <QList>
#include <QPainterPath>

#include <memory>
#include <optional>

namespace Ostrane::Core::Capture::Annotations {
class SpotlightShape;
}

namespace Ostrane::Controls {

// The outlines of spotlights on a view: each one's hole, the union of a
// list, a grown or shrunk outline and the border ring of a spotlight whose
// partners' interiors are cut out of it.
class SpotlightPreviewGeometry
{
public:
    using SpotlightList = QList<std::shared_ptr<const Core::Capture::Annotations::SpotlightShape>>;
    using Mapping = Core::Capture::Annotations::AnnotationDipMapping;

    SpotlightPreviewGeometry() = delete;

    static std::optional<QPainterPath> Outline(const Core::Capture::Annotations::SpotlightShape& spotlight,
                                               const Mapping& mapping);
    static std::optional<QPainterPath> Union(const SpotlightList& spotlights, const Mapping& mapping);
    static std::optional<QPainterPath> Offset(const QRectF& rect, double radius,
                                              Core::Capture::Annotations::SpotlightShapeKind kind, double offset);
    static std::optional<QPainterPath> MergedRing(const Core::Capture::Annotations::SpotlightShape& spotlight,
                                                  const QPainterPath& partnersUnion, const Mapping& mapping);
    static double CornerRadius(const Core::Capture::Annotations::SpotlightShape& spotlight, const QRectF& rect,
                               const Mapping& mapping);
};

} // namespace Ostrane::Controls
