#include "windows/ocr/OcrLineCardRows.h"

#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrane::Windows {

QSize OcrLineRowsPanel::sizeHint() const
{
    if (layout() == nullptr || !layout()->hasHeightForWidth() || width() <= 0)
        return QWidget::sizeHint();
    return {layout()->sizeHint().width(), heightForWidth(width())};
}

OcrLineCardRows::OcrLineCardRows(QScrollArea* scroller, QVBoxLayout* rows, const QList<OcrLineItem*>& lines, Wire wire,
                                 std::function<int()> expectedViewHeight)
    : m_scroller(scroller)
    , m_rows(rows)
    , m_lines(lines)
    , m_wire(std::move(wire))
    , m_expectedViewHeight(std::move(expectedViewHeight))
{
    const QScrollBar* bar = scroller->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &OcrLineCardRows::BuildInView);
    connect(bar, &QScrollBar::rangeChanged, this, &OcrLineCardRows::BuildInView);
    rows->parentWidget()->installEventFilter(this);
}

void OcrLineCardRows::Reset()
{
    Clear();
    m_cards.fill(nullptr, m_lines.size());
    for (int i = 0; i < m_cards.size(); ++i)
        m_rows->insertItem(i, new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    if (m_cards.isEmpty())
        return;
    // The first card is built at once: its height stands for the others'.
    m_estimatedHeight = std::max(1, Build(0)->sizeHint().height());
    for (int i = 1; i < m_cards.size(); ++i)
        m_rows->itemAt(i)->spacerItem()->changeSize(0, m_estimatedHeight, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_rows->invalidate();
    if (CanLayOut()) {
        BuildInView();
        return;
    }
    // Not laid out yet: the rows the view is expected to show, built now
    // rather than while the window is being shown.
    const int first = m_scroller->verticalScrollBar()->value() / m_estimatedHeight;
    // One more for a row cut at the view's edge.
    const int rows = m_expectedViewHeight() / m_estimatedHeight + 1;
    for (int i = std::max(1, first); i < std::min(int(m_cards.size()), first + rows); ++i)
        Build(i);
}

void OcrLineCardRows::Clear()
{
    // Taken out of the rows first: the rows would keep an item for a card
    // deleted while the list is hidden.
    for (int i = int(m_cards.size()) - 1; i >= 0; --i) {
        QLayoutItem* row = m_rows->takeAt(i);
        delete row->widget();
        delete row;
    }
    m_cards.clear();
}

OcrLineCard* OcrLineCardRows::CardAt(int index)
{
    if (index < 0 || index >= m_cards.size())
        return nullptr;
    if (m_cards.at(index) == nullptr)
        KeepingViewStill([this, index] { Build(index); });
    return m_cards.at(index);
}

bool OcrLineCardRows::Contains(const OcrLineCard* card) const
{
    return card != nullptr && m_cards.contains(card);
}

QList<OcrLineCard*> OcrLineCardRows::Built() const
{
    QList<OcrLineCard*> built;
    std::copy_if(m_cards.cbegin(), m_cards.cend(), std::back_inserter(built),
                 [](const OcrLineCard* card) { return card != nullptr; });
    return built;
}

void OcrLineCardRows::Move(int from, int to)
{
    m_cards.move(from, to);
    m_rows->insertItem(to, m_rows->takeAt(from));
    ScheduleBuildInView();
}

OcrLineCard* OcrLineCardRows::Take(int index)
{
    OcrLineCard* card = m_cards.takeAt(index);
    delete m_rows->takeAt(index);
    ScheduleBuildInView();
    return card;
}

bool OcrLineCardRows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rows->parentWidget() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        BuildInView();
    return QObject::eventFilter(watched, event);
}

OcrLineCard* OcrLineCardRows::Build(int index)
{
    OcrLineCard* card = nullptr;
    {
        // Its controls restyle once, in the window, as the batch ends, and
        // need not again as they are shown.
        const Controls::StyleBatch once;
        card = new OcrLineCard(m_lines.at(index), m_rows->parentWidget());
        m_wire(card);
        delete m_rows->takeAt(index);
        m_rows->insertWidget(index, card);
        m_cards[index] = card;
        // Its styles resolve in the window's scope once it is in the window.
        Controls::StyleClasses::RestyleDescendants(card);
    }
    // Shown now, not on the layout's later turn: its row keeps its height.
    if (CanLayOut())
        card->show();
    return card;
}

bool OcrLineCardRows::CanLayOut() const
{
    return m_rows->parentWidget()->isVisible();
}

void OcrLineCardRows::LayOut()
{
    // The scroller sizes its content and its range, then the rows take
    // their places in it.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroller, &request);
    m_rows->activate();
}

int OcrLineCardRows::RowAt(int y) const
{
    // The first row whose bottom reaches y, or the count.
    int low = 0;
    int high = int(m_cards.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        if (m_rows->itemAt(middle)->geometry().bottom() < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int OcrLineCardRows::ViewTop() const
{
    return -m_rows->parentWidget()->y();
}

void OcrLineCardRows::KeepingViewStill(const std::function<void()>& change)
{
    if (!CanLayOut()) {
        change();
        return;
    }
    const QScopedValueRollback guard(m_building, true);
    LayOut();
    // The topmost row in view stays where it is.
    const int viewTop = ViewTop();
    const int anchor = RowAt(viewTop);
    const int offset = anchor < m_cards.size() ? m_rows->itemAt(anchor)->geometry().top() - viewTop : 0;
    change();
    LayOut();
    if (anchor >= m_cards.size())
        return;
    const int shift = m_rows->itemAt(anchor)->geometry().top() - ViewTop() - offset;
    if (shift != 0) {
        QScrollBar* bar = m_scroller->verticalScrollBar();
        bar->setValue(bar->value() + shift);
    }
}

void OcrLineCardRows::BuildInView()
{
    m_buildPosted = false;
    if (m_building || m_cards.isEmpty() || !CanLayOut())
        return;
    // A few turns: built cards may be shorter than their spacers and pull
    // further rows into view.
    for (int turn = 0; turn < 4; ++turn) {
        QList<int> missing;
        {
            const QScopedValueRollback guard(m_building, true);
            LayOut();
            // Scrolling builds the rows it brings into view before they paint.
            const int top = ViewTop();
            const int bottom = top + m_scroller->viewport()->height();
            for (int i = RowAt(top); i < m_cards.size() && m_rows->itemAt(i)->geometry().top() <= bottom; ++i) {
                if (m_cards.at(i) == nullptr)
                    missing.append(i);
            }
        }
        if (missing.isEmpty())
            return;
        KeepingViewStill([this, &missing] {
            for (const int index : missing)
                Build(index);
        });
    }
}

void OcrLineCardRows::ScheduleBuildInView()
{
    if (m_buildPosted)
        return;
    m_buildPosted = true;
    QMetaObject::invokeMethod(this, &OcrLineCardRows::BuildInView, Qt::QueuedConnection);
}

} // namespace Ostrane::Windows
