#include "windows/capture/OverlayCanvas.h"

#include <QFocusEvent>

namespace Ostrane::Windows {

OverlayCanvas::OverlayCanvas(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OverlayCanvas"));
}

void OverlayCanvas::focusInEvent(QFocusEvent* event)
{
    event->accept();
}

void OverlayCanvas::focusOutEvent(QFocusEvent* event)
{
    event->accept();
}

} // namespace Ostrane::Windows
