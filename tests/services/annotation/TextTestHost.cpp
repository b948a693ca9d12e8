#include "TextTestHost.h"

#include "core/capture/annotations/FloatRect.h"

#include <QMouseEvent>

TextTestHost::TextTestHost(QSize size)
    : ValidRect(QPointF(0, 0), size)
    , m_view(new Ostrane::Controls::TextLayerView(this))
    , m_controller(std::make_unique<Ostrane::Services::TextAnnotationController>(*this))
{
    resize(size);
    m_view->setGeometry(rect());
    m_view->SetController(m_controller.get());
}

QRectF TextTestHost::ErasureToTextCanvasRect(const Ostrane::Core::Capture::Annotations::FloatRect& rect) const
{
    return {rect.X, rect.Y, rect.Width, rect.Height};
}

void TextTestHost::mousePressEvent(QMouseEvent* event)
{
    ++HostPresses;
    event->accept();
}
