#include "windows/sticker/ToastMessageText.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace Ostrane::Windows {

ToastMessageText::ToastMessageText(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TxtMessage"));
    QFont text = font();
    text.setPixelSize(14);
    setFont(text);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ToastMessageText::SetText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void ToastMessageText::SetForeground(const QColor& color)
{
    m_foreground = color;
    update();
}

void ToastMessageText::SetMaxTextWidth(double width)
{
    m_maxTextWidth = width;
    updateGeometry();
}

QSizeF ToastMessageText::LayOut(QTextLayout& layout, double width) const
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.beginLayout();
    double height = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

QSizeF ToastMessageText::DesiredSize() const
{
    QTextLayout layout(m_text);
    const double limit = m_maxTextWidth > 0 ? m_maxTextWidth : std::numeric_limits<double>::max() / 4;
    return LayOut(layout, limit);
}

QSize ToastMessageText::sizeHint() const
{
    const QSizeF desired = DesiredSize();
    return QSize(int(std::ceil(desired.width())), int(std::ceil(desired.height())));
}

void ToastMessageText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_foreground);
    QTextLayout layout(m_text);
    LayOut(layout, width());
    layout.draw(&painter, QPointF(0, std::max(0.0, (height() - DesiredSize().height()) / 2)));
}

} // namespace Ostrane::Windows
