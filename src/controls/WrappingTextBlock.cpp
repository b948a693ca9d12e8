#include "controls/WrappingTextBlock.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace Ostrane::Controls {

WrappingTextBlock::WrappingTextBlock(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingTextBlock::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void WrappingTextBlock::SetMaximumTextHeight(int height)
{
    m_maximumTextHeight = std::max(0, height);
    updateGeometry();
    update();
}

int WrappingTextBlock::LayOut(QTextLayout& layout, int width, int* visibleLines) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(font());
    layout.setCacheEnabled(true);
    double height = 0;
    int visible = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, height));
        const double bottom = height + line.height();
        if (m_maximumTextHeight > 0 && std::ceil(bottom) > m_maximumTextHeight)
            break;
        height = bottom;
        ++visible;
    }
    layout.endLayout();
    if (visibleLines != nullptr)
        *visibleLines = visible;
    return static_cast<int>(std::ceil(height));
}

int WrappingTextBlock::VisibleLineCount(int width) const
{
    QTextLayout layout(m_text);
    int visible = 0;
    LayOut(layout, width, &visible);
    return visible;
}

int WrappingTextBlock::heightForWidth(int width) const
{
    QTextLayout layout(m_text);
    return LayOut(layout, width, nullptr);
}

QSize WrappingTextBlock::sizeHint() const
{
    // Wide enough for a short text on one line; long texts wrap in what the layout gives.
    const int width = std::min(fontMetrics().horizontalAdvance(m_text) + 1, 400);
    return {width, heightForWidth(width)};
}

QSize WrappingTextBlock::minimumSizeHint() const
{
    return {0, 0};
}

void WrappingTextBlock::paintEvent(QPaintEvent*)
{
    QTextLayout layout(m_text);
    int visible = 0;
    LayOut(layout, width(), &visible);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < visible; ++i)
        layout.lineAt(i).draw(&painter, QPointF(0, 0));
}

void WrappingTextBlock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace Ostrane::Controls
