#include "controls/WrapPanel.h"

#include "controls/LayoutProperties.h"

#include <algorithm>

namespace Ostrane::Controls {

WrapLayout::WrapLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

WrapLayout::~WrapLayout()
{
    qDeleteAll(m_items);
}

void WrapLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

void WrapLayout::InsertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    if (index < 0 || index > m_items.size())
        index = static_cast<int>(m_items.size());
    m_items.insert(index, item);
    invalidate();
}

QLayoutItem* WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize WrapLayout::sizeHint() const
{
    // On one line when there is room.
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        const QWidget* widget = item->widget();
        if (!widget || widget->isHidden())
            continue;
        const QSize desired = LayoutProperties::Desired(widget);
        width += desired.width();
        height = std::max(height, desired.height());
    }
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize WrapLayout::minimumSize() const
{
    // The widest child, one per line.
    const QMargins margins = contentsMargins();
    int width = 0;
    for (const QLayoutItem* item : m_items) {
        if (const QWidget* widget = item->widget(); widget && !widget->isHidden())
            width = std::max(width, LayoutProperties::Desired(widget).width());
    }
    return {width + margins.left() + margins.right(), margins.top() + margins.bottom()};
}

int WrapLayout::heightForWidth(int width) const
{
    return Flow(QRect(0, 0, width, 0), false);
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Flow(rect, true);
}

int WrapLayout::Flow(const QRect& rect, bool place) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        QWidget* widget = item->widget();
        if (!widget || widget->isHidden())
            continue;
        const QSize desired = LayoutProperties::Desired(widget);
        if (x > area.x() && x + desired.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight;
            lineHeight = 0;
        }
        if (place)
            LayoutProperties::Arrange(widget, QRect(QPoint(x, y), desired));
        x += desired.width();
        lineHeight = std::max(lineHeight, desired.height());
    }
    return y + lineHeight - rect.y() + margins.bottom();
}

WrapPanel::WrapPanel(QWidget* parent)
    : QWidget(parent)
    , m_layout(new WrapLayout(this))
{}

QWidget* WrapPanel::Add(QWidget* widget)
{
    m_layout->addWidget(widget);
    return widget;
}

} // namespace Ostrane::Controls
