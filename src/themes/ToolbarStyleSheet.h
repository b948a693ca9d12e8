#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {
class ThemeDictionary;
}

namespace Ostrane::Themes {

// The style set of the capture bars: inside an element that includes it,
// the eleven bar brushes take the workspace colours (each includer owns a
// copy of them), tool buttons get the toolbar corners and the workspace
// menus, and buttons their hover and pressed backgrounds.
class ToolbarStyleSheet
{
public:
    ToolbarStyleSheet() = delete;

    // The sheet's own five styles, without the nested sets.
    static QList<StyleRule> Rules();
    // Adds a fresh copy of the toolbar corners (with their menus) and the
    // five styles to the element's own styles, and a fresh copy of the
    // brushes to its scope; hands out that copy.
    static ThemeDictionary& IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
