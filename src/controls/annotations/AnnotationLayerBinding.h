#pragma once

#include "services/annotation/IAnnotationLayer.h"

namespace Ostrane::Controls {

class AnnotationLayer;

// An annotation layer widget as the editing classes see it. UI thread.
class AnnotationLayerBinding final : public Services::IAnnotationLayer
{
public:
    explicit AnnotationLayerBinding(AnnotationLayer& layer)
        : m_layer(layer)
    {}

    void SetSelectedShapeId(const std::optional<QUuid>& id) override;
    void SetPreviewShape(const ShapePtr& shape) override;
    void ReleaseLiveStroke() override;
    void SetEraserRectanglePreview(const std::optional<FloatRect>& rect) override;
    ShapePtr GetSelectedShapeForOverlay() const override;
    QMetaObject::Connection OnSelectionGeometryChanged(QObject* context, std::function<void()> handler) override;
    double ScreenToDipScale() const override;
    double LastRenderMs() const override;
    QPointF MarginInHost() const override;
    void Repaint() override;

private:
    AnnotationLayer& m_layer;
};

} // namespace Ostrane::Controls
