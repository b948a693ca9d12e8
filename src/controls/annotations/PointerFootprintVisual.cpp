#include "controls/annotations/PointerFootprintVisual.h"

#include "controls/annotations/AnnotationLayer.h"

#include <QPainter>

namespace Ostrane::Controls {

PointerFootprintVisual::PointerFootprintVisual(AnnotationLayer* owner)
    : QWidget(owner)
    , m_owner(owner)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void PointerFootprintVisual::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The owner draws in its own coordinates.
    painter.translate(-pos());
    m_owner->DrawPointerFootprint(painter);
}

} // namespace Ostrane::Controls
