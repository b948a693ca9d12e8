#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The style set of the capture bars: inside an element that includes it,
// the bar brushes take the workspace colours (ThemeScope::Toolbar), tool
// buttons get the toolbar corners, and buttons their hover and pressed
// backgrounds.
class ToolbarStyleSheet
{
public:
    ToolbarStyleSheet() = delete;

    static QList<StyleRule> Rules();
    // Adds the rules to the element's own styles and the toolbar brushes to
    // its scope.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
