#pragma once

#include <QBrush>

#include <optional>

class QScrollBar;

namespace Ostrane::Themes {

// How the rules draw a scroll bar ("ScrollBar" in the state "vertical" or
// "horizontal") and its thumb ("Thumb" inside it, "pointerover" while the
// pointer is on it).
struct ScrollBarLook
{
    double Extent = 0;
    double ThumbRadius = 0;
    double ThumbOpacity = 1;
    // The fill a rule gives the bar's templated thumb; none leaves the
    // muted text colour.
    std::optional<QBrush> ThumbBackground;

    // None when no rule sizes the bar: it stays Fusion's.
    static std::optional<ScrollBarLook> Of(const QScrollBar* bar, bool thumbHovered = false);
    // Only the bar's thickness, without matching its thumb: what a layout
    // asks, and often.
    static std::optional<double> ExtentOf(const QScrollBar* bar);
};

} // namespace Ostrane::Themes
