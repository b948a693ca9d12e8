#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace Ostrane::Services {

// One screen as the placement reads it, in physical pixels.
struct PlacementScreen
{
    QRect Bounds;
    QRect WorkArea;
    // The screen's scaling; 0 or less when unknown.
    double Scale = 0;
};

// Everything the translation popup's position depends on, in physical pixels.
struct MiniWindowPlacementInput
{
    QList<PlacementScreen> Screens;
    // Stands in when the point lies on no screen and the list is empty.
    std::optional<PlacementScreen> Primary;
    // Used when the screen reports no scaling.
    double WindowScale = 0;
    std::optional<QPoint> Cursor;
    QRect Anchor;
    // In device-independent pixels; 0 for the default size.
    QSize WindowSize;
    QString Mode;
};

// Where the translation popup goes: beside the pointer (or the anchor when the
// pointer is unknown), flipped away from the right and bottom edges, or centred
// in the work area, always a gap inside it. Pure.
class MiniWindowPlacement
{
public:
    static constexpr int DefaultWidth = 444;
    static constexpr int DefaultHeight = 202;
    static constexpr double ShadowMargin = 26;
    static constexpr double EdgeGap = 12;
    static constexpr double BottomOffset = 32;

    // The window's top-left corner, shadow margin included.
    static QPoint WindowPosition(const MiniWindowPlacementInput& input);

    // The first screen holding the point (edges included), else the one whose
    // centre is nearest, else the primary; none without any screen.
    static std::optional<PlacementScreen> PickScreen(const QList<PlacementScreen>& screens,
                                                     const std::optional<PlacementScreen>& primary,
                                                     const QPoint& point);
};

} // namespace Ostrane::Services
