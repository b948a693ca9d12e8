#include "windows/capture/OverlayPlacement.h"

#include "base/util/Numeric.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {
namespace {

double AtLeastOne(double extent)
{
    return std::max(1.0, extent);
}

QRectF Inflated(const QRectF& rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

} // namespace

double OverlayPlacement::ClampBar(double value, double size, double extent)
{
    // The lower bound wins when the element is wider than the room.
    return std::max(EdgeMargin, std::min(value, std::max(EdgeMargin, extent - size - EdgeMargin)));
}

OverlayPlacement::ArrowPlacement OverlayPlacement::PlaceArrow(const QRectF& bar, double targetX, bool pointsUp)
{
    const double x = std::max(bar.left() + ArrowHalf, std::min(targetX, bar.left() + bar.width() - ArrowHalf));
    const double top = pointsUp ? bar.top() - 4 : bar.top() + bar.height() - 5;
    return {QPointF(x - ArrowHalf, top), pointsUp};
}

OverlayPlacement::StackPlacement OverlayPlacement::PlaceStack(const StackInput& input)
{
    const double width = AtLeastOne(input.Window.width());
    const double height = AtLeastOne(input.Window.height());
    const QRectF& s = input.Selection;
    const double aw = input.ActionBar.width();
    const double ah = input.ActionBar.height();
    const bool group = input.GroupBar.has_value();
    // The group bar takes the option bar's place.
    const bool option = input.OptionBar.has_value() && !group;
    const double gw = group ? input.GroupBar->width() : 0;
    const double gh = group ? input.GroupBar->height() : 0;
    const double ow = option ? input.OptionBar->width() : 0;
    const double oh = option ? input.OptionBar->height() : 0;

    const int bars = 1 + (group ? 1 : 0) + (option ? 1 : 0);
    const double total = ah + gh + oh + BarGap * (bars - 1);
    const double below = (height - EdgeMargin) - (s.y() + s.height()) - SelectionGap;
    const double above = (s.y() - SelectionGap) - EdgeMargin;

    bool up = total <= below ? false : (above >= total ? true : above > below);
    double top = up ? s.y() - SelectionGap - total : s.y() + s.height() + SelectionGap;
    if (bars > 1 && total > below && total > above) {
        // Neither side holds the whole stack: the action bar goes first, the
        // others to whichever side of it has room.
        const bool actionUp = ah <= below ? false : (above >= ah ? true : above > below);
        double y = actionUp ? s.y() - SelectionGap - ah : s.y() + s.height() + SelectionGap;
        y = ClampBar(y, ah, height);
        const double rest = total - ah;
        const double roomAbove = y - EdgeMargin;
        const double roomBelow = (height - EdgeMargin) - y - ah;
        up = actionUp ? (rest <= roomAbove || roomAbove >= roomBelow)
                      : (rest > roomBelow && (rest <= roomAbove || roomAbove > roomBelow));
        top = up ? y - rest : y;
    }
    top = ClampBar(top, total, height);

    StackPlacement placement;
    placement.Up = up;
    const double ax = ClampBar(s.x() + s.width() + input.OuterOffset - aw, aw, width);
    const double ay = up ? top + total - ah : top;
    placement.ActionBar = QPointF(ax, ay);
    placement.Covered = QRectF(ax, top, aw, total);

    double next = up ? ay - BarGap - gh : ay + ah + BarGap;
    if (group) {
        const double cx = ax + input.GroupAnchorX;
        const double gx = ClampBar(cx - gw / 2, gw, width);
        const QRectF bar(gx, next, gw, gh);
        placement.GroupBar = bar.topLeft();
        placement.Covered = placement.Covered.united(bar);
        placement.GroupArrow = PlaceArrow(bar, cx, !up);
        next = up ? next - BarGap - oh : next + gh + BarGap;
    } else if (up) {
        next = ay - BarGap - oh;
    }
    if (option) {
        const double cx = ax + input.OptionAnchorX;
        const double ox = ClampBar(cx - ow / 2, ow, width);
        const QRectF bar(ox, next, ow, oh);
        placement.OptionBar = bar.topLeft();
        placement.Covered = placement.Covered.united(bar);
        placement.OptionArrow = PlaceArrow(bar, cx, !up);
    }
    return placement;
}

QPointF OverlayPlacement::PlaceInfoPill(const QRectF& selection, double outerOffset, const QSizeF& pill,
                                        const QSizeF& window, const std::optional<QRectF>& avoid)
{
    const double width = AtLeastOne(window.width());
    const double height = AtLeastOne(window.height());
    const double pw = pill.width();
    const double ph = pill.height();
    double x = ClampBar(selection.x() + selection.width() + outerOffset - pw, pw, width);
    double y = selection.y() - ph - PillGap;
    if (y < EdgeMargin)
        y = selection.y() + PillGap;
    y = ClampBar(y, ph, height);

    if (avoid && QRectF(x, y, pw, ph).intersects(Inflated(*avoid, AvoidGap))) {
        const double aboveY = avoid->top() - AvoidGap - ph;
        const double belowY = avoid->bottom() + AvoidGap;
        const bool belowFits = height - EdgeMargin >= ph + belowY;
        if (aboveY >= EdgeMargin && (!belowFits || std::abs(aboveY - y) <= std::abs(belowY - y))) {
            y = aboveY;
        } else if (belowFits) {
            y = belowY;
        } else {
            const double leftX = avoid->left() - AvoidGap - pw;
            const double rightX = avoid->right() + AvoidGap;
            if (leftX >= EdgeMargin)
                x = leftX;
            else if (width - EdgeMargin >= pw + rightX)
                x = rightX;
        }
    }
    return {x, y};
}

QPointF OverlayPlacement::PlaceValuePill(const QRectF& shape, const QSizeF& pill, const QSizeF& window,
                                         const std::optional<QRectF>& infoPill)
{
    const double width = AtLeastOne(window.width());
    const double height = AtLeastOne(window.height());
    const double pw = pill.width();
    const double ph = pill.height();
    const double x = ClampBar(shape.center().x() - pw / 2, pw, width);
    double y = shape.top() - ph - PillGap;
    if (y < EdgeMargin)
        y = shape.bottom() + PillGap;
    if (infoPill && infoPill->intersects(QRectF(x, y, pw, ph)))
        y = shape.bottom() + PillGap;
    return {x, ClampBar(y, ph, height)};
}

QPointF OverlayPlacement::PlaceMenu(const QRectF& button, const QSizeF& menu, const QSizeF& window)
{
    const double width = AtLeastOne(window.width());
    const double height = AtLeastOne(window.height());
    const double mw = menu.width();
    const double mh = menu.height();
    const double x = ClampBar(button.left() + button.width() - mw, mw, width);
    double y = button.top() + button.height() + 4;
    if (y + mh + EdgeMargin > height)
        y = button.top() - mh - 4;
    return {x, ClampBar(y, mh, height)};
}

QRectF OverlayPlacement::HintPillRect(const QSizeF& pill, double windowHeight)
{
    return {HintPillInset, std::max(EdgeMargin, windowHeight - pill.height() - HintPillInset), pill.width(),
            pill.height()};
}

bool OverlayPlacement::HintPillVisible(const QRectF& pill, bool visibleNow, const QPointF& pointer,
                                       const std::optional<QRectF>& selection)
{
    if (Inflated(pill, visibleNow ? 6 : 16).contains(pointer))
        return false;
    return !(selection && selection->width() > 0 && selection->height() > 0 &&
             Inflated(pill, 8).intersects(*selection));
}

QSizeF OverlayPlacement::HintPillSize(const QSizeF& grid)
{
    return {std::max(120.0, grid.width() + 28), std::max(60.0, grid.height() + 22)};
}

QPointF OverlayPlacement::PlaceModeBar(const QRectF& monitor, const QPointF& windowOrigin, double scale,
                                       double barWidth)
{
    const double s = scale > 0 && std::isfinite(scale) ? scale : 1.0;
    return {((monitor.x() + monitor.width() / 2) - windowOrigin.x()) / s - barWidth / 2,
            (monitor.y() - windowOrigin.y()) / s + 20};
}

QPoint OverlayPlacement::ToWholeDips(const QPointF& point)
{
    return {Core::SaturatingRoundToInt(point.x()), Core::SaturatingRoundToInt(point.y())};
}

} // namespace Ostrane::Windows
