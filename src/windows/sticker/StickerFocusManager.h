#pragma once

#include <QPointer>

namespace Ostrane::Windows {

class StickerWindow;

// The one focused sticker (or none): the one that shows the focused shadow
// and that script commands on "the current sticker" act on. Lighter than
// keyboard focus. UI thread only.
class StickerFocusManager
{
public:
    StickerFocusManager() = delete;

    // Null when none has focus or it was deleted.
    static StickerWindow* Focused();
    // Nothing for null or for the focused sticker; otherwise the previous one
    // is told it lost focus and the new one that it has it.
    static void SetFocus(StickerWindow* sticker);
    // Only when the sticker has focus.
    static void ClearFocus(StickerWindow* sticker);

private:
    static inline QPointer<StickerWindow> s_focused;
};

} // namespace Ostrane::Windows
