#include "windows/sticker/StickerFocusManager.h"

#include "windows/sticker/StickerWindow.h"

namespace Ostrane::Windows {

StickerWindow* StickerFocusManager::Focused()
{
    return s_focused.data();
}

void StickerFocusManager::SetFocus(StickerWindow* sticker)
{
    if (!sticker || s_focused == sticker)
        return;
    if (StickerWindow* previous = s_focused.data())
        previous->NotifyUnfocused();
    s_focused = sticker;
    sticker->NotifyFocused();
}

void StickerFocusManager::ClearFocus(StickerWindow* sticker)
{
    if (!sticker || s_focused != sticker)
        return;
    sticker->NotifyUnfocused();
    s_focused.clear();
}

} // namespace Ostrane::Windows
