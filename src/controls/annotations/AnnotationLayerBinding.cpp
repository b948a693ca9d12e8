#include "controls/annotations/AnnotationLayerBinding.h"

#include "controls/annotations/AnnotationLayer.h"

namespace Ostrane::Controls {

void AnnotationLayerBinding::SetSelectedShapeId(const std::optional<QUuid>& id)
{
    m_layer.SetSelectedShapeId(id);
}

void AnnotationLayerBinding::SetPreviewShape(const ShapePtr& shape)
{
    m_layer.SetPreviewShape(shape);
}

void AnnotationLayerBinding::ReleaseLiveStroke()
{
    m_layer.ReleaseLiveStroke();
}

void AnnotationLayerBinding::SetEraserRectanglePreview(const std::optional<FloatRect>& rect)
{
    m_layer.SetEraserRectanglePreview(rect);
}

AnnotationLayerBinding::ShapePtr AnnotationLayerBinding::GetSelectedShapeForOverlay() const
{
    return m_layer.GetSelectedShapeForOverlay();
}

QMetaObject::Connection AnnotationLayerBinding::OnSelectionGeometryChanged(QObject* context,
                                                                           std::function<void()> handler)
{
    return QObject::connect(&m_layer, &AnnotationLayer::SelectionGeometryChanged, context, std::move(handler));
}

double AnnotationLayerBinding::ScreenToDipScale() const
{
    return m_layer.ScreenToDipScale();
}

double AnnotationLayerBinding::LastRenderMs() const
{
    return m_layer.LastRenderMs();
}

QPointF AnnotationLayerBinding::MarginInHost() const
{
    return m_layer.pos();
}

void AnnotationLayerBinding::Repaint()
{
    m_layer.update();
}

} // namespace Ostrane::Controls
