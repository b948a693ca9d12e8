#pragma once

#include "core/capture/annotations/FloatPoint.h"

#include <QList>
#include <QPointF>
#include <QUuid>

#include <optional>

namespace Ostrane::Core::Capture::Annotations {
class AnnotationDocument;
}

namespace Ostrane::Services {

// A window whose image the editing classes annotate (a sticker, the
// recording overlay). Host points are DIPs of the window; content points are
// pixels of the annotated image, the document's space. UI thread.
class IAnnotationHost
{
public:
    virtual ~IAnnotationHost() = default;

    // The document being edited; never null while the host lives.
    virtual Core::Capture::Annotations::AnnotationDocument* AnnotationDocument() = 0;
    // The ids of the host's text layers, in their order.
    virtual QList<QUuid> AnnotationTextIds() const = 0;
    // The content point, when the host point lies inside the annotated area
    // (edges included).
    virtual std::optional<Core::Capture::Annotations::FloatPoint> TryGetAnnotationPoint(QPointF hostPoint) const = 0;
    // The document, the live preview or the selection changed: show it.
    virtual void InvalidateAnnotationPreview() = 0;
};

} // namespace Ostrane::Services
