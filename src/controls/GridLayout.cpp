#include "controls/GridLayout.h"

#include "controls/LayoutProperties.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {
namespace {

using Props = LayoutProperties;

QList<GridLength> OrOne(const QList<GridLength>& lengths)
{
    return lengths.isEmpty() ? QList<GridLength>{GridLength::Star()} : lengths;
}

struct Cell
{
    int Start;
    int Span;
};

Cell CellOf(const QWidget* widget, bool horizontal, qsizetype count)
{
    const int last = static_cast<int>(count) - 1;
    const int start = std::min(horizontal ? Props::Column(widget) : Props::Row(widget), last);
    const int span = std::min(horizontal ? Props::ColumnSpan(widget) : Props::RowSpan(widget), last - start + 1);
    return {start, span};
}

} // namespace

GridLayout::GridLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

GridLayout::~GridLayout()
{
    qDeleteAll(m_items);
}

void GridLayout::SetRows(QList<GridLength> rows)
{
    m_rows = std::move(rows);
    invalidate();
}

void GridLayout::SetColumns(QList<GridLength> columns)
{
    m_columns = std::move(columns);
    invalidate();
}

void GridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* GridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

void GridLayout::invalidate()
{
    m_hint.reset();
    m_minimum.reset();
    m_hasHeightForWidth.reset();
    m_heightForWidth.clear();
    QLayout::invalidate();
}

bool GridLayout::hasHeightForWidth() const
{
    if (!m_hasHeightForWidth) {
        m_hasHeightForWidth = std::any_of(m_items.cbegin(), m_items.cend(), [](const QLayoutItem* item) {
            const QWidget* widget = item->widget();
            return widget && !widget->isHidden() && widget->hasHeightForWidth();
        });
    }
    return *m_hasHeightForWidth;
}

int GridLayout::heightForWidth(int width) const
{
    if (const auto it = m_heightForWidth.constFind(width); it != m_heightForWidth.cend())
        return *it;
    const QMargins margins = contentsMargins();
    const QList<int> columns = Solve(true, width - margins.left() - margins.right());
    int height = margins.top() + margins.bottom();
    for (int size : Solve(false, -1, &columns))
        height += size;
    m_heightForWidth.insert(width, height);
    return height;
}

QList<int> GridLayout::Solve(bool horizontal, int available, const QList<int>* columns) const
{
    const QList<GridLength> lengths = OrOne(horizontal ? m_columns : m_rows);
    const qsizetype count = lengths.size();
    QList<double> sizes(count, 0.0);
    QList<double> desired(count, 0.0);
    double starWeight = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (lengths[i].Kind == GridLength::Unit::Pixel)
            sizes[i] = lengths[i].Value;
        else if (lengths[i].Kind == GridLength::Unit::Star)
            starWeight += lengths[i].Value;
    }
    // Children spanning one track give Auto tracks their size and star
    // tracks the room they would like.
    for (const QLayoutItem* item : m_items) {
        const QWidget* widget = item->widget();
        if (!widget || widget->isHidden())
            continue;
        const Cell cell = CellOf(widget, horizontal, count);
        if (cell.Span != 1)
            continue;
        double want = 0;
        if (horizontal) {
            want = Props::Desired(widget).width();
        } else if (columns && widget->hasHeightForWidth()) {
            const Cell column = CellOf(widget, true, columns->size());
            int slot = 0;
            for (int i = column.Start; i < column.Start + column.Span; ++i)
                slot += columns->at(i);
            want = Props::DesiredHeightAt(widget, slot);
        } else {
            want = Props::Desired(widget).height();
        }
        desired[cell.Start] = std::max(desired[cell.Start], want);
    }
    double fixed = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (lengths[i].Kind == GridLength::Unit::Auto)
            sizes[i] = desired[i];
        if (lengths[i].Kind != GridLength::Unit::Star)
            fixed += sizes[i];
    }
    double room = 0;
    if (available < 0) {
        // As desired: the star tracks keep their ratio and each its content.
        double perShare = 0;
        for (qsizetype i = 0; i < count; ++i) {
            if (lengths[i].Kind == GridLength::Unit::Star && lengths[i].Value > 0)
                perShare = std::max(perShare, desired[i] / lengths[i].Value);
        }
        room = perShare * starWeight;
    } else {
        room = std::max(0.0, available - fixed);
    }
    QList<int> result(count, 0);
    double offset = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (lengths[i].Kind == GridLength::Unit::Star)
            sizes[i] = starWeight > 0 ? room * lengths[i].Value / starWeight : 0;
        // Rounded by edges so the tracks add up exactly.
        const double end = offset + sizes[i];
        result[i] = static_cast<int>(std::lround(end) - std::lround(offset));
        offset = end;
    }
    return result;
}

QSize GridLayout::sizeHint() const
{
    if (m_hint)
        return *m_hint;
    const QMargins margins = contentsMargins();
    const QList<int> columns = Solve(true, -1);
    const QList<int> rows = Solve(false, -1);
    int width = 0;
    int height = 0;
    for (int size : columns)
        width += size;
    for (int size : rows)
        height += size;
    m_hint = QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
    return *m_hint;
}

QSize GridLayout::minimumSize() const
{
    if (m_minimum)
        return *m_minimum;
    // Star tracks may shrink to nothing; pixel and Auto tracks keep theirs.
    const QMargins margins = contentsMargins();
    const QList<int> columns = Solve(true, 0);
    const QList<int> rows = Solve(false, 0);
    int width = 0;
    int height = 0;
    for (int size : columns)
        width += size;
    for (int size : rows)
        height += size;
    m_minimum = QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
    return *m_minimum;
}

void GridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    m_columnSizes = Solve(true, area.width());
    m_rowSizes = Solve(false, area.height(), &m_columnSizes);
    QList<int> columnStarts{area.x()};
    for (int size : m_columnSizes)
        columnStarts.append(columnStarts.last() + size);
    QList<int> rowStarts{area.y()};
    for (int size : m_rowSizes)
        rowStarts.append(rowStarts.last() + size);
    for (QLayoutItem* item : m_items) {
        QWidget* widget = item->widget();
        if (!widget || widget->isHidden())
            continue;
        const Cell column = CellOf(widget, true, m_columnSizes.size());
        const Cell row = CellOf(widget, false, m_rowSizes.size());
        const QRect slot(columnStarts[column.Start], rowStarts[row.Start],
                         columnStarts[column.Start + column.Span] - columnStarts[column.Start],
                         rowStarts[row.Start + row.Span] - rowStarts[row.Start]);
        Props::Arrange(widget, slot);
    }
}

} // namespace Ostrane::Controls
