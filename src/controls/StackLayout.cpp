#include "controls/StackLayout.h"

#include "controls/LayoutProperties.h"

#include <QWidget>

#include <algorithm>

namespace Ostrane::Controls {

StackLayout::StackLayout(Qt::Orientation orientation, QWidget* parent)
    : QLayout(parent)
    , m_orientation(orientation)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

StackLayout::~StackLayout()
{
    qDeleteAll(m_items);
}

void StackLayout::SetOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    invalidate();
}

void StackLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

void StackLayout::InsertWidget(int index, QWidget* widget)
{
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

QLayoutItem* StackLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations StackLayout::expandingDirections() const
{
    return m_orientation == Qt::Vertical ? Qt::Horizontal : Qt::Vertical;
}

QSize StackLayout::sizeHint() const
{
    if (m_hint)
        return *m_hint;
    const bool vertical = m_orientation == Qt::Vertical;
    int along = 0;
    int across = 0;
    int visible = 0;
    for (const QLayoutItem* item : m_items) {
        const QWidget* widget = item->widget();
        if (!widget || widget->isHidden())
            continue;
        const QSize want = LayoutProperties::Desired(widget);
        along += vertical ? want.height() : want.width();
        across = std::max(across, vertical ? want.width() : want.height());
        ++visible;
    }
    along += std::max(0, visible - 1) * std::max(0, spacing());
    const QMargins margins = contentsMargins();
    const QSize size = vertical ? QSize(across, along) : QSize(along, across);
    m_hint = size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    return *m_hint;
}

void StackLayout::invalidate()
{
    m_hint.reset();
    m_hasHeightForWidth.reset();
    m_heightForWidth.clear();
    QLayout::invalidate();
}

bool StackLayout::hasHeightForWidth() const
{
    if (m_orientation != Qt::Vertical)
        return false;
    if (!m_hasHeightForWidth) {
        m_hasHeightForWidth = std::any_of(m_items.cbegin(), m_items.cend(), [](const QLayoutItem* item) {
            const QWidget* widget = item->widget();
            return widget && !widget->isHidden() && widget->hasHeightForWidth();
        });
    }
    return *m_hasHeightForWidth;
}

int StackLayout::HeightAt(const QWidget* widget, int width)
{
    return LayoutProperties::DesiredHeightAt(widget, width);
}

int StackLayout::heightForWidth(int width) const
{
    if (const auto it = m_heightForWidth.constFind(width); it != m_heightForWidth.cend())
        return *it;
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    int height = 0;
    int visible = 0;
    for (const QLayoutItem* item : m_items) {
        const QWidget* widget = item->widget();
        if (!widget || widget->isHidden())
            continue;
        height += HeightAt(widget, inner);
        ++visible;
    }
    const int total = height + std::max(0, visible - 1) * std::max(0, spacing()) + margins.top() + margins.bottom();
    m_heightForWidth.insert(width, total);
    return total;
}

QSize StackLayout::minimumSize() const
{
    // Along the orientation a stack never squeezes its children; a height
    // that follows the width is asked for through heightForWidth.
    if (hasHeightForWidth())
        return {0, 0};
    const QSize hint = sizeHint();
    return m_orientation == Qt::Vertical ? QSize(0, hint.height()) : QSize(hint.width(), 0);
}

void StackLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool vertical = m_orientation == Qt::Vertical;
    int position = vertical ? area.y() : area.x();
    bool first = true;
    for (QLayoutItem* item : m_items) {
        QWidget* widget = item->widget();
        if (!widget || widget->isHidden())
            continue;
        if (!first)
            position += std::max(0, spacing());
        first = false;
        const QSize want = LayoutProperties::Desired(widget);
        const int extent = vertical ? HeightAt(widget, area.width()) : want.width();
        const QRect slot = vertical ? QRect(area.x(), position, area.width(), extent)
                                    : QRect(position, area.y(), extent, area.height());
        LayoutProperties::Arrange(widget, slot);
        position += extent;
    }
}

} // namespace Ostrane::Controls
