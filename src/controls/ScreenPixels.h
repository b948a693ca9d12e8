#pragma once

#include <QPoint>
#include <QRect>

class QScreen;

namespace Ostrane::Controls {

// Qt places windows in device-independent units; placements work in
// physical pixels of the X screen. A screen keeps its origin in both and
// scales what lies beyond it by its device pixel ratio.
class ScreenPixels
{
public:
    ScreenPixels() = delete;

    static QPoint ToPhysical(const QScreen& screen, const QPoint& logical);
    static QRect ToPhysical(const QScreen& screen, const QRect& logical);
    static QPoint FromPhysical(const QScreen& screen, const QPoint& physical);
    // The screen whose physical rectangle holds the point; null when none.
    static const QScreen* ScreenAtPhysical(const QPoint& physical);
};

} // namespace Ostrane::Controls
