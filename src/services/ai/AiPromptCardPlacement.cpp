#include "services/ai/AiPromptCardPlacement.h"

#include "base/util/Numeric.h"
#include "core/settings/AppSettings.h"

#include <algorithm>

namespace Ostrane::Services {

std::optional<PlacementScreen> AiPromptCardPlacement::PickScreen(const AiPromptCardPlacementInput& input)
{
    if (input.Cursor) {
        for (const PlacementScreen& screen : input.Screens)
            if (screen.Bounds.contains(*input.Cursor))
                return screen;
    }
    if (input.Primary)
        return input.Primary;
    if (!input.Screens.isEmpty())
        return input.Screens.first();
    return std::nullopt;
}

QPoint AiPromptCardPlacement::WindowPosition(const AiPromptCardPlacementInput& input)
{
    const std::optional<PlacementScreen> screen = PickScreen(input);
    QRect area(0, 0, 1920, 1080);
    if (screen)
        area = screen->WorkArea.width() > 0 && screen->WorkArea.height() > 0 ? screen->WorkArea : screen->Bounds;
    const double scale = screen && screen->Scale > 0 ? screen->Scale : input.WindowScale > 0 ? input.WindowScale : 1.0;

    const double laidOutWidth = input.WindowSize.width() > 0 ? input.WindowSize.width() : DeclaredWidth;
    const double laidOutHeight = input.WindowSize.height() > 0 ? input.WindowSize.height() : DefaultHeight;
    int w = Core::SaturatingRoundToInt(laidOutWidth * scale);
    int h = Core::SaturatingRoundToInt(laidOutHeight * scale);
    if (w <= 0)
        w = Core::SaturatingRoundToInt(DeclaredWidth * scale);
    if (h <= 0)
        h = Core::SaturatingRoundToInt(DefaultHeight * scale);

    const bool centred = Core::AppSettings::NormalizeAiPromptWindowPosition(input.Mode) == u"CenterScreen";
    int x = 0, y = 0;
    if (centred || !input.Cursor) {
        x = area.x() + std::max(0, (area.width() - w) / 2);
        y = area.y() + std::max(0, (area.height() - h) / 2);
    } else {
        x = input.Cursor->x() - w / 2;
        y = input.Cursor->y() - h / 3;
    }
    const int left = area.x() + EdgeGap;
    const int top = area.y() + EdgeGap;
    const int right = std::max(left, area.x() + area.width() - w - EdgeGap);
    const int bottom = std::max(top, area.y() + area.height() - h - Core::SaturatingRoundToInt(FreeBelow * scale));
    return {std::clamp(x, left, right), std::clamp(y, top, bottom)};
}

} // namespace Ostrane::Services
