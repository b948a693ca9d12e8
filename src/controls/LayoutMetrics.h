#pragma once

#include <QSize>

class QWidget;

namespace Ostrane::Controls {

// Measures a widget at once, before it is shown or placed, so that its size
// can be used to position it. Stateless; UI thread only.
class LayoutMetrics
{
public:
    LayoutMetrics() = delete;

    // Invalidates the layouts of the widget and all its descendants and
    // returns its desired size with unlimited space.
    static QSize MeasureNow(QWidget* widget);
    static void InvalidateMeasureDeep(QWidget* widget);
};

} // namespace Ostrane::Controls
