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
    s_focused = sticker;
}

} // namespace Ostrane::Windows
