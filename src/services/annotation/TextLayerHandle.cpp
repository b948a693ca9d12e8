#include "services/annotation/TextLayerHandle.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>

namespace Ostrane::Services {

TextLayerHandle::TextLayerHandle(const QRectF& rect, QGraphicsItem* parent)
    : QGraphicsEllipseItem(rect, parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
}

void TextLayerHandle::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_onPress)
        m_onPress(event->scenePos());
}

} // namespace Ostrane::Services
