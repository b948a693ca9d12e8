#include "controls/LayoutMetrics.h"

#include <QLayout>
#include <QWidget>

namespace Ostrane::Controls {

void LayoutMetrics::InvalidateMeasureDeep(QWidget* widget)
{
    if (!widget)
        return;
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        InvalidateMeasureDeep(child);
    widget->ensurePolished();
    widget->updateGeometry();
    if (QLayout* layout = widget->layout())
        layout->invalidate();
}

QSize LayoutMetrics::MeasureNow(QWidget* widget)
{
    if (!widget)
        return {};
    InvalidateMeasureDeep(widget);
    if (QLayout* layout = widget->layout())
        layout->activate();
    return widget->sizeHint();
}

} // namespace Ostrane::Controls
