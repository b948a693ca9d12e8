#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace Ostrane::Windows {

// Where the overlay's bars, pills, menus and pointer arrows go, in window
// DIPs. Pure functions on doubles; the widgets round the results to whole
// DIPs (halves to even) when they move.
class OverlayPlacement
{
public:
    OverlayPlacement() = delete;

    // Floating elements keep this far from the window edges.
    static constexpr double EdgeMargin = 12;
    // Between the selection and the bar stack, and between the stacked bars.
    static constexpr double SelectionGap = 10;
    static constexpr double BarGap = 6;
    static constexpr double PillGap = 10;
    static constexpr double AvoidGap = 6;
    static constexpr double ArrowWidth = 14;
    static constexpr double ArrowHalf = 7;
    static constexpr double DefaultButtonWidth = 28;
    static constexpr double HintPillInset = 16;

    // value within [12, max(12, extent - size - 12)].
    static double ClampBar(double value, double size, double extent);

    // The bars of one stack: the action bar, the group bar and the option
    // bar with the x of the button each points at, measured from the action
    // bar's left edge.
    struct StackInput
    {
        QSizeF Window;
        QRectF Selection;
        // The selection border's outer offset: the action bar's right edge
        // lines up with it.
        double OuterOffset = 0;
        QSizeF ActionBar;
        std::optional<QSizeF> GroupBar;
        double GroupAnchorX = 0;
        std::optional<QSizeF> OptionBar;
        double OptionAnchorX = 0;
    };
    struct ArrowPlacement
    {
        QPointF TopLeft;
        bool PointsUp = true;
    };
    struct StackPlacement
    {
        QPointF ActionBar;
        std::optional<QPointF> GroupBar;
        std::optional<ArrowPlacement> GroupArrow;
        std::optional<QPointF> OptionBar;
        std::optional<ArrowPlacement> OptionArrow;
        // The other bars are above the action bar.
        bool Up = false;
        // The union of the placed bars, for the info pill to avoid.
        QRectF Covered;
    };
    static StackPlacement PlaceStack(const StackInput& input);

    // The pointer arrow of a bar at targetX, kept 7 inside the bar's ends:
    // above the bar pointing up, or below it pointing down.
    static ArrowPlacement PlaceArrow(const QRectF& bar, double targetX, bool pointsUp);

    // The info pill's top-left: its right edge on the selection's outer
    // right edge, above the selection or just inside its top, away from
    // avoid when given.
    static QPointF PlaceInfoPill(const QRectF& selection, double outerOffset, const QSizeF& pill, const QSizeF& window,
                                 const std::optional<QRectF>& avoid);

    // A value pill centred over a shape (above it, else below), kept off
    // the info pill.
    static QPointF PlaceValuePill(const QRectF& shape, const QSizeF& pill, const QSizeF& window,
                                  const std::optional<QRectF>& infoPill);

    // A drop-down whose right edge is under its button's right edge, 4 below
    // it, or above the button when it does not fit below. button is in
    // canvas coordinates.
    static QPointF PlaceMenu(const QRectF& button, const QSizeF& menu, const QSizeF& window);

    // The shortcut-hint pill's rectangle in the bottom-left corner.
    static QRectF HintPillRect(const QSizeF& pill, double windowHeight);
    // Hidden near the pointer (6 when shown, 16 when hidden, so it does not
    // flicker) and over a selection it would touch (8).
    static bool HintPillVisible(const QRectF& pill, bool visibleNow, const QPointF& pointer,
                                const std::optional<QRectF>& selection);
    // The pill around a measured grid, never smaller than 120 by 60.
    static QSizeF HintPillSize(const QSizeF& grid);

    // The selection-mode bar: centred at the monitor's top, 20 below it.
    // monitor and windowOrigin in physical pixels, scale s.
    static QPointF PlaceModeBar(const QRectF& monitor, const QPointF& windowOrigin, double scale, double barWidth);

    // A position rounded to whole DIPs, halves to even.
    static QPoint ToWholeDips(const QPointF& point);
};

} // namespace Ostrane::Windows
