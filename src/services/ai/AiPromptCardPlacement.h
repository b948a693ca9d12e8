#pragma once

#include "services/translation/MiniWindowPlacement.h"

#include <QList>
#include <QPoint>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Ostrane::Services {

// Everything the AI prompt card's position depends on; screens and the
// cursor in physical pixels, the card's size in device-independent pixels.
struct AiPromptCardPlacementInput
{
    QList<PlacementScreen> Screens;
    std::optional<PlacementScreen> Primary;
    // The card's own scaling, used when the screen reports none.
    double WindowScale = 0;
    // Absent when the cursor could not be read.
    std::optional<QPoint> Cursor;
    // 0 or less for either side: the declared width or the default height.
    QSizeF WindowSize;
    // AiPromptWindowPosition as stored.
    QString Mode;
};

// Where the AI prompt card goes: under the pointer (a third of it above),
// or centred in the work area; 12 pixels inside its left, top and right
// edges, and 340 DIP free below it unless the area is too small. Pure.
class AiPromptCardPlacement
{
public:
    AiPromptCardPlacement() = delete;

    static constexpr double DeclaredWidth = 528;
    static constexpr double DefaultHeight = 160;
    static constexpr int EdgeGap = 12;
    static constexpr double FreeBelow = 340;

    // The card window's top-left corner in physical pixels.
    static QPoint WindowPosition(const AiPromptCardPlacementInput& input);
    // The screen at the cursor, else the primary, else the first one.
    static std::optional<PlacementScreen> PickScreen(const AiPromptCardPlacementInput& input);
};

} // namespace Ostrane::Services
