#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSizeF>

#include <optional>

namespace Ostrane::Windows {

// Where the colour picker opens, in physical screen pixels: under the
// anchor, above it when only that fits, or centred on the work area, and
// always kept a margin inside it. Pure functions, free of widgets.
class ColorPickerPlacement
{
public:
    ColorPickerPlacement() = delete;

    // The control the picker opens next to: its top-left and bottom in
    // screen pixels, its width in logical units.
    struct Anchor
    {
        QPoint TopLeft;
        int Bottom = 0;
        double LogicalWidth = 0;
    };

    static constexpr double GapDip = 4;
    static constexpr double MarginDip = 8;

    // The first work area that meets the monitor, else the monitor itself.
    static QRect AreaFor(const QRect& monitor, const QList<QRect>& workAreas);
    // scale at or below 0 counts as 1.
    static QPoint PositionWindow(QSizeF logicalSize, double scale, const QRect& area,
                                 const std::optional<Anchor>& anchor);
};

} // namespace Ostrane::Windows
