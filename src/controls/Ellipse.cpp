#include "controls/Ellipse.h"

#include "themes/ThemeResolver.h"

#include <QPainter>

namespace Ostrane::Controls {

Ellipse::Ellipse(QWidget* parent)
    : QWidget(parent)
{
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

void Ellipse::SetFillResource(const QString& key)
{
    m_fillKey = key;
    update();
}

QBrush Ellipse::Fill() const
{
    if (m_fillKey.isEmpty())
        return Qt::NoBrush;
    return Themes::ThemeResolver::Instance().ResolveBrush(this, m_fillKey).value_or(QBrush(Qt::NoBrush));
}

void Ellipse::paintEvent(QPaintEvent*)
{
    const QBrush fill = Fill();
    if (fill.style() == Qt::NoBrush)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace Ostrane::Controls
