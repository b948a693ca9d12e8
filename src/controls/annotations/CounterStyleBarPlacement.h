#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

namespace Ostrane::Controls {

// Where the counter style bar opens: centred under its button (or above it
// when allowed and only there is room), kept 12 from the window's edges,
// with a small arrow pointing at the button. Root coordinates throughout.
struct CounterStyleBarPlacement
{
    double Left = 0;
    double Top = 0;
    bool Flipped = false;
    double ArrowCenter = 0;
    QString ArrowData;
    double BarTopMargin = 0;
    double ArrowLeftMargin = 0;
    double ArrowTopMargin = 0;
    // Relative to the button's bottom-left corner.
    double HorizontalOffset = 0;
    double VerticalOffset = 0;

    // bar: the bar's desired size; root: the window's size; buttonBottomCenter,
    // buttonTop and buttonLeft: the button's bottom centre, top y and left x.
    static CounterStyleBarPlacement Place(QSizeF bar, QSizeF root, QPointF buttonBottomCenter, double buttonTop,
                                          double buttonLeft, bool allowFlipUp);
};

} // namespace Ostrane::Controls
