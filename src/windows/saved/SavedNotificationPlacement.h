#pragma once

#include <QPoint>
#include <QRect>

namespace Ostrane::Windows {

// Where the saved card's window goes: the visible card centred near the
// bottom of the work area, 40 physical pixels above its bottom edge, with
// the window's transparent shadow margin around it. Physical pixels.
class SavedNotificationPlacement
{
public:
    static constexpr int ShadowMargin = 26; // device-independent, each side
    static constexpr int BottomGap = 40;    // physical pixels, not scaled
    static constexpr int FallbackCardWidth = 568;
    static constexpr int FallbackCardHeight = 90;

    SavedNotificationPlacement() = delete;

    // The primary screen's working area; its full bounds when the working
    // area is empty; 1280 x 720 at the origin without a primary screen.
    static QRect WorkArea(bool hasPrimaryScreen, const QRect& workingArea, const QRect& bounds);

    // windowWidth/windowHeight in device-independent units, not positive
    // when not known yet; scale is the window's desktop scaling.
    static QPoint PositionAtBottomCenter(const QRect& workArea, double scale, double windowWidth, double windowHeight);
};

} // namespace Ostrane::Windows
