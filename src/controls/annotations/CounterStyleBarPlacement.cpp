#include "controls/annotations/CounterStyleBarPlacement.h"

#include <algorithm>

namespace Ostrane::Controls {

CounterStyleBarPlacement CounterStyleBarPlacement::Place(QSizeF bar, QSizeF root, QPointF buttonBottomCenter,
                                                         double buttonTop, double buttonLeft, bool allowFlipUp)
{
    const double w = bar.width();
    const double h = bar.height();
    const double bx = buttonBottomCenter.x();
    const double by = buttonBottomCenter.y();
    const double rootWidth = std::max(1.0, root.width());
    const double rootHeight = std::max(1.0, root.height());

    CounterStyleBarPlacement p;
    p.Left = std::clamp(bx - w / 2, 12.0, std::max(12.0, rootWidth - w - 12));
    // The bar plus the part of the arrow outside it.
    const double outer = h + 4;
    p.Flipped = allowFlipUp && by + 6 + outer > rootHeight - 12 && buttonTop - 6 - outer >= 12;
    p.Top = p.Flipped ? buttonTop - 6 - outer : by + 6;
    p.ArrowCenter = w < 14 ? p.Left + 7 : std::clamp(bx, p.Left + 7, p.Left + w - 7);
    p.ArrowData = p.Flipped ? QStringLiteral("M0,0 L7,7 L14,0 Z") : QStringLiteral("M0,7 L7,0 L14,7 Z");
    p.BarTopMargin = p.Flipped ? 0 : 4;
    p.ArrowLeftMargin = p.ArrowCenter - 7 - p.Left;
    p.ArrowTopMargin = p.Flipped ? h - 3 : 0;
    p.HorizontalOffset = p.Left - buttonLeft;
    p.VerticalOffset = p.Top - by;
    return p;
}

} // namespace Ostrane::Controls
