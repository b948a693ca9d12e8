#include "windows/recording/RecordDot.h"

#include <QPainter>

namespace Ostrane::Windows {

RecordDot::RecordDot(int diameter, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecordDot::SetFill(const QBrush& fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void RecordDot::SetOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void RecordDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace Ostrane::Windows
