#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/annotations/FloatRect.h"

#include <QMetaObject>
#include <QPointF>
#include <QUuid>

#include <functional>
#include <optional>

class QObject;

namespace Ostrane::Services {

// What the editing classes ask of a host's on-screen annotation layer; the
// layer widget implements it. UI thread.
class IAnnotationLayer
{
public:
    using ShapePtr = Core::Capture::Annotations::AnnotationShapePtr;
    using FloatRect = Core::Capture::Annotations::FloatRect;

    virtual ~IAnnotationLayer() = default;

    // Repaints.
    virtual void SetSelectedShapeId(const std::optional<QUuid>& id) = 0;
    // Drawn in place of the document's shape with the same id.
    virtual void SetPreviewShape(const ShapePtr& shape) = 0;
    // A host that clears the preview also calls this.
    virtual void ReleaseLiveStroke() = 0;
    // The rectangle eraser's footprint in content pixels; none hides it.
    virtual void SetEraserRectanglePreview(const std::optional<FloatRect>& rect) = 0;
    // The selected shape as drawn now, a live preview included.
    virtual ShapePtr GetSelectedShapeForOverlay() const = 0;
    // Runs handler whenever the selected shape or its geometry may have
    // changed, until context is destroyed or the connection is cut.
    virtual QMetaObject::Connection OnSelectionGeometryChanged(QObject* context, std::function<void()> handler) = 0;
    // DIPs per content pixel.
    virtual double ScreenToDipScale() const = 0;
    // The duration of the last paint in milliseconds; 0 before the first.
    virtual double LastRenderMs() const = 0;
    // The layer's top-left inside its host panel.
    virtual QPointF MarginInHost() const = 0;
    virtual void Repaint() = 0;
};

} // namespace Ostrane::Services
