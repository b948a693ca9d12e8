#include "windows/capture/CanvasPopup.h"

#include "controls/LayoutMetrics.h"
#include "windows/capture/OverlayPlacement.h"

namespace Ostrane::Windows {

CanvasPopup::CanvasPopup(QWidget* canvas)
    : ContinuousBorder(canvas)
{
    hide();
}

void CanvasPopup::Open()
{
    QWidget* canvas = parentWidget();
    const QSize size = Controls::LayoutMetrics::MeasureNow(this);
    QPoint at(OverlayPlacement::EdgeMargin, OverlayPlacement::EdgeMargin);
    if (m_target && canvas && canvas->isAncestorOf(m_target))
        at = m_target->mapTo(canvas, QPoint(0, m_target->height() + VerticalOffset));
    if (canvas) {
        at.setX(static_cast<int>(OverlayPlacement::ClampBar(at.x(), size.width(), canvas->width())));
        at.setY(static_cast<int>(OverlayPlacement::ClampBar(at.y(), size.height(), canvas->height())));
    }
    setGeometry(QRect(at, size));
    show();
    raise();
}

} // namespace Ostrane::Windows
