#include "controls/LayoutMetrics.h"

#include <QLayout>
#include <QList>
#include <QWidget>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

// Child windows (popups, dialogs) have their own layout pass.
QList<QWidget*> LaidOutChildren(const QWidget* widget)
{
    QList<QWidget*> children;
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget != nullptr && !childWidget->isWindow())
            children.append(childWidget);
    }
    return children;
}

void InvalidateLayoutTree(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* nested = item->layout())
            InvalidateLayoutTree(nested);
        else
            item->invalidate();
    }
    layout->invalidate();
}

} // namespace

QSize LayoutMetrics::MeasureNow(QWidget* control)
{
    if (control == nullptr)
        return {};
    InvalidateMeasureDeep(control);
    ActivateLayoutsDeep(control);
    QSize desired = control->sizeHint();
    desired = QSize(std::max(desired.width(), 0), std::max(desired.height(), 0));
    return desired.expandedTo(control->minimumSize()).boundedTo(control->maximumSize());
}

void LayoutMetrics::InvalidateMeasureDeep(QWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->ensurePolished();
    for (QWidget* child : LaidOutChildren(widget))
        InvalidateMeasureDeep(child);
    if (QLayout* layout = widget->layout())
        InvalidateLayoutTree(layout);
    // Also drops the widget's cached hints in its parent's layout item.
    widget->updateGeometry();
}

void LayoutMetrics::ActivateLayoutsDeep(QWidget* widget)
{
    for (QWidget* child : LaidOutChildren(widget))
        ActivateLayoutsDeep(child);
    if (QLayout* layout = widget->layout())
        layout->activate();
}

} // namespace Ostrane::Controls
