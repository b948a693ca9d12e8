#include "controls/BandedScrollBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace Ostrane::Controls {

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{}

bool BandedScrollBar::PaintsInBands() const
{
    // At rest the bar shows no hovered or pressed part: its look comes from
    // the style option alone.
    return !underMouse() && !isSliderDown() && mouseGrabber() != this && devicePixelRatioF() == 1.0;
}

void BandedScrollBar::paintEvent(QPaintEvent* event)
{
    if (!PaintsInBands()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    if (m_band.width() != width())
        m_band = QImage(width(), BandRows, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(this);
    const QRect painted = event->rect();
    const int first = painted.top() - painted.top() % BandRows;
    for (int top = first; top <= painted.bottom(); top += BandRows) {
        m_band.fill(Qt::transparent);
        {
            QPainter band(&m_band);
            band.translate(0, -top);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &band, this);
        }
        painter.drawImage(QPoint(0, top), m_band);
    }
}

} // namespace Ostrane::Controls
