#pragma once

#include <QGraphicsEllipseItem>

#include <functional>

namespace Ostrane::Services {

// A round handle of a selected text layer (rotate or delete): a left press
// on it is reported with its canvas position.
class TextLayerHandle final : public QGraphicsEllipseItem
{
public:
    using PressHandler = std::function<void(QPointF scenePos)>;

    TextLayerHandle(const QRectF& rect, QGraphicsItem* parent);

    void SetPressHandler(PressHandler handler) { m_onPress = std::move(handler); }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    PressHandler m_onPress;
};

} // namespace Ostrane::Services
