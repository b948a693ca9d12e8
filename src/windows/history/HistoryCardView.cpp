#include "windows/history/HistoryCardView.h"

#include "windows/history/HistoryCardDelegate.h"
#include "windows/history/HistoryCardModel.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace Ostrane::Windows {

HistoryCardView::HistoryCardView(QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("ScrollCards"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSpacing(0);
    setViewportMargins(Margin, Margin / 2, Margin, Margin / 2);
}

void HistoryCardView::SetCardDelegate(HistoryCardDelegate* delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
}

void HistoryCardView::UpdateGridHorizontalAlignment()
{
    constexpr int slot = HistoryCardDelegate::CardWidth + 2 * HistoryCardDelegate::CardMargin;
    const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    const int usable = width() - 2 * Margin - scrollBar;
    if (usable <= 0)
        return;
    const int count = model() ? model()->rowCount() : 0;
    const int columns = std::max(1, usable / slot);
    const int used = std::min(count, columns) * slot;
    const int free = usable - used;
    const int left = free > slot ? Margin : Margin + free / 2;
    if (left == m_left)
        return;
    m_left = left;
    setViewportMargins(left, Margin / 2, Margin + (free > slot ? 0 : free - free / 2), Margin / 2);
}

void HistoryCardView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    UpdateGridHorizontalAlignment();
}

void HistoryCardView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_delegate) {
        const auto* model = qobject_cast<HistoryCardModel*>(this->model());
        m_delegate->SetHovered(model ? model->CardAt(indexAt(event->position().toPoint())) : nullptr);
    }
    QListView::mouseMoveEvent(event);
}

void HistoryCardView::leaveEvent(QEvent* event)
{
    if (m_delegate)
        m_delegate->SetHovered(nullptr);
    QListView::leaveEvent(event);
}

void HistoryCardView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    UpdateGridHorizontalAlignment();
}

void HistoryCardView::reset()
{
    QListView::reset();
    UpdateGridHorizontalAlignment();
}

} // namespace Ostrane::Windows
