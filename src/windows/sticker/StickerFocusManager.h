#pragma once

#include <QPointer>

namespace Ostrane::Windows {

class StickerWindow;

// Which sticker has sticker focus (the one that keyboard commands and
// translation act on). UI thread only.
class StickerFocusManager
{
public:
    StickerFocusManager() = delete;

    // Null when none has focus or it was closed.
    static StickerWindow* Focused();
    static void SetFocus(StickerWindow* sticker);

private:
    static inline QPointer<StickerWindow> s_focused;
};

} // namespace Ostrane::Windows
