#include "controls/ListReorderBehavior.h"

#include "controls/StackLayout.h"
#include "controls/WrapPanel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

namespace {

// The panel's layout when it can take an item at an index: a box, a stack
// or a wrap (whose lines run left to right).
QLayout* LayoutOf(const QWidget* panel)
{
    QLayout* layout = panel != nullptr ? panel->layout() : nullptr;
    if (qobject_cast<QBoxLayout*>(layout) || qobject_cast<StackLayout*>(layout) || qobject_cast<WrapLayout*>(layout))
        return layout;
    return nullptr;
}

bool IsHorizontal(const QLayout* layout)
{
    if (const auto* box = qobject_cast<const QBoxLayout*>(layout))
        return box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft;
    if (const auto* stack = qobject_cast<const StackLayout*>(layout))
        return stack->Orientation() == Qt::Horizontal;
    return true;
}

// Whether the items run against the growing coordinate (right to left, or
// bottom to top); a right-to-left widget mirrors a horizontal box.
bool RunsBackwards(const QLayout* layout, const QWidget* panel)
{
    const auto* box = qobject_cast<const QBoxLayout*>(layout);
    if (box == nullptr)
        return false;
    switch (box->direction()) {
    case QBoxLayout::LeftToRight:
        return panel->isRightToLeft();
    case QBoxLayout::RightToLeft:
        return !panel->isRightToLeft();
    case QBoxLayout::BottomToTop:
        return true;
    case QBoxLayout::TopToBottom:
        break;
    }
    return false;
}

void InsertInto(QLayout* layout, int index, QWidget* widget)
{
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->insertWidget(index, widget);
    else if (auto* stack = qobject_cast<StackLayout*>(layout))
        stack->InsertWidget(index, widget);
    else if (auto* wrap = qobject_cast<WrapLayout*>(layout))
        wrap->InsertWidget(index, widget);
}

bool ContainsWithEdges(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top() &&
           point.y() <= rect.bottom();
}

bool IsSelfOrDescendant(const QWidget* ancestor, const QWidget* widget)
{
    return widget == ancestor || ancestor->isAncestorOf(widget);
}

} // namespace

ListReorderBehavior::ListReorderBehavior(QObject* parent)
    : QObject(parent)
{}

ListReorderBehavior::~ListReorderBehavior()
{
    Reset();
}

bool ListReorderBehavior::Begin(QWidget* element, QMouseEvent* press, QWidget* relativeTo)
{
    if (element == nullptr || press == nullptr || press->button() != Qt::LeftButton)
        return false;
    Reset();
    m_element = element;
    m_pointer = press->pointingDevice();
    m_relativeTo = relativeTo;
    m_start = PositionOf(press);
    m_elementDestroyed = connect(element, &QObject::destroyed, this, &ListReorderBehavior::OnCaptureLost);
    QCoreApplication::instance()->installEventFilter(this);
    press->accept();
    return true;
}

bool ListReorderBehavior::Update(QMouseEvent* move)
{
    if (m_element == nullptr || move == nullptr || move->pointingDevice() != m_pointer)
        return false;
    if (!m_dragging) {
        const QPointF delta = PositionOf(move) - m_start;
        const double travel =
            m_useManhattanDistance ? std::abs(delta.x()) + std::abs(delta.y()) : std::hypot(delta.x(), delta.y());
        if (travel < m_dragThreshold)
            return false;
        m_dragging = true;
    }
    move->accept();
    return true;
}

void ListReorderBehavior::Reset()
{
    const QPointer<QWidget> element = m_element;
    m_pointer = nullptr;
    m_element = nullptr;
    m_relativeTo = nullptr;
    m_dragging = false;
    disconnect(m_elementDestroyed);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (element != nullptr && QWidget::mouseGrabber() == element)
        element->releaseMouse();
}

bool ListReorderBehavior::eventFilter(QObject* watched, QEvent* event)
{
    if (m_element == nullptr || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    bool lost = false;
    switch (event->type()) {
    case QEvent::Hide:
        lost = widget == m_element;
        break;
    case QEvent::WindowDeactivate:
        lost = widget == m_element->window();
        break;
    case QEvent::Show:
        // A popup takes the mouse as it opens.
        lost = widget->isWindow() && widget->windowType() == Qt::Popup;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const QWidget* grabber = QWidget::mouseGrabber();
        lost = grabber != nullptr && !IsSelfOrDescendant(m_element, grabber);
        break;
    }
    default:
        break;
    }
    if (lost)
        OnCaptureLost();
    return false;
}

void ListReorderBehavior::OnCaptureLost()
{
    if (m_pointer == nullptr)
        return;
    Reset();
    emit Canceled();
}

QPointF ListReorderBehavior::PositionOf(const QMouseEvent* event) const
{
    return m_relativeTo != nullptr ? m_relativeTo->mapFromGlobal(event->globalPosition()) : event->globalPosition();
}

std::optional<QRectF> ListReorderBehavior::TryGetBounds(const QWidget* child, const QWidget* panel)
{
    if (child == nullptr || panel == nullptr || child->window() != panel->window())
        return std::nullopt;
    const QPointF topLeft =
        child->mapTo(child->window(), QPointF(0.0, 0.0)) - panel->mapTo(panel->window(), QPointF(0.0, 0.0));
    return QRectF(topLeft, QSizeF(child->size()));
}

int ListReorderBehavior::GetInsertionIndex(const QWidget* panel, const QPointF& point, const QWidget* placeholder)
{
    const QLayout* layout = LayoutOf(panel);
    if (layout == nullptr)
        return 0;
    if (placeholder != nullptr) {
        const int own = layout->indexOf(placeholder);
        const std::optional<QRectF> bounds = own >= 0 ? TryGetBounds(placeholder, panel) : std::nullopt;
        if (bounds && ContainsWithEdges(*bounds, point))
            return own;
    }
    const bool horizontal = IsHorizontal(layout);
    const bool backwards = RunsBackwards(layout, panel);
    const double along = horizontal ? point.x() : point.y();
    int before = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        const QWidget* child = item->widget();
        if (child != nullptr && child == placeholder)
            continue;
        const std::optional<QRectF> bounds =
            child != nullptr ? TryGetBounds(child, panel) : std::optional<QRectF>(QRectF(item->geometry()));
        if (bounds) {
            const double middle =
                horizontal ? bounds->x() + bounds->width() / 2.0 : bounds->y() + bounds->height() / 2.0;
            if (backwards ? along > middle : along < middle)
                break;
        }
        ++before;
    }
    return before;
}

void ListReorderBehavior::MovePlaceholder(QWidget* panel, QWidget* placeholder, int index)
{
    QLayout* layout = LayoutOf(panel);
    if (layout == nullptr || placeholder == nullptr)
        return;
    if (placeholder->parentWidget() == panel && layout->indexOf(placeholder) == index)
        return;
    RemovePlaceholder(placeholder);
    InsertInto(layout, std::clamp(index, 0, layout->count()), placeholder);
    placeholder->show();
}

void ListReorderBehavior::RemovePlaceholder(QWidget* placeholder)
{
    if (placeholder == nullptr || placeholder->parentWidget() == nullptr)
        return;
    QLayout* layout = placeholder->parentWidget()->layout();
    if (layout == nullptr || layout->indexOf(placeholder) < 0)
        return;
    layout->removeWidget(placeholder);
    placeholder->hide();
}

} // namespace Ostrane::Controls
