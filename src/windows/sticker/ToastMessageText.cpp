#include "windows/sticker/ToastMessageText.h"

#include "themes/ThemeResolver.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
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
    Elide();
    updateGeometry();
    update();
}

void ToastMessageText::SetForegroundResource(const QString& key)
{
    m_foregroundKey = key;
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
    Elide();
    updateGeometry();
}

QString ToastMessageText::LaidOutText() const
{
    QString text = m_shown;
    return text.replace(u'\n', QChar::LineSeparator);
}

void ToastMessageText::Elide()
{
    if (m_maxTextWidth <= 0) {
        m_shown = m_text;
        return;
    }
    const QFontMetricsF metrics(font());
    QStringList lines = m_text.split(u'\n');
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideMiddle, m_maxTextWidth);
    m_shown = lines.join(u'\n');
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
    QTextLayout layout(LaidOutText());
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
    painter.setPen(m_foregroundKey.isEmpty()
                       ? m_foreground
                       : Themes::ThemeResolver::Instance().BrushColorOr(this, m_foregroundKey, m_foreground));
    QTextLayout layout(LaidOutText());
    LayOut(layout, width());
    layout.draw(&painter, QPointF(0, std::max(0.0, (height() - DesiredSize().height()) / 2)));
}

} // namespace Ostrane::Windows
