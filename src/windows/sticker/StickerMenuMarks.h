#pragma once

#include <QIcon>

class QAction;

namespace Ostrane::Windows {

// How the sticker's context menu shows that an item is on: the style class
// "on" and an accent icon, or for a preset a check mark.
class StickerMenuMarks
{
public:
    StickerMenuMarks() = delete;

    // The item icon: one glyph, drawn in the accent colour while on.
    static QIcon MenuIcon(bool on);
    // A check mark drawn on a 24 x 24 design grid.
    static QIcon CheckIcon();
    static void SetOn(QAction* action, bool on);
    static bool IsOn(const QAction* action);
    // Adds or removes the class "on" and shows the check icon only while
    // marked.
    static void MarkPresetItem(QAction* item, bool marked);
};

} // namespace Ostrane::Windows
