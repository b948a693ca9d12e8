#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Windows {

// The settings window's own styles, in their order after the workspace
// sheets: cards, rows and status; the toolbar page editors; the overview,
// status bar, search and sidebar. Brushes and radii stay resource keys that
// follow the variant; the card and sidebar shadows and the colour tiles'
// template are looked up once, when the list is made.
class SettingsWindowStyles
{
public:
    SettingsWindowStyles() = delete;

    static QList<Themes::StyleRule> Rules();
    // Adds them to the window's own list, after what it holds already.
    static void IncludeInto(QWidget* window);
};

} // namespace Ostrane::Windows
