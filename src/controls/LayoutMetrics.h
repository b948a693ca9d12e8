#pragma once

#include <QSize>

class QWidget;

namespace Ostrane::Controls {

// Measures a widget at once, before it is shown or placed, so its size can
// position it (pills, hints, menus, toasts).
class LayoutMetrics
{
public:
    LayoutMetrics() = delete;

    // The widget's desired size with unlimited room: its size hint within
    // its minimum and maximum size, after a deep invalidation.
    static QSize MeasureNow(QWidget* control);

    // Drops every cached measurement of the widget and of every descendant
    // that takes part in its layout: widgets are polished, layouts and their
    // items invalidated, so a changed text or nested panel is measured anew.
    static void InvalidateMeasureDeep(QWidget* widget);

private:
    static void ActivateLayoutsDeep(QWidget* widget);
};

} // namespace Ostrane::Controls
