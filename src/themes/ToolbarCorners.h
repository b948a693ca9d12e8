#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The shape that a floating bar or option panel gives the buttons inside
// it: the continuous toolbar button template with the tool-button radius
// for "tool", "toolIcon", "counterStyle" and "counterCell", and with the
// small radius for "swatch" (which wins). It carries a copy of the
// workspace menus along, so menus opened inside take that look. Never part
// of the application-wide styles: buttons outside an including element
// keep the application-wide look.
class ToolbarCorners
{
public:
    ToolbarCorners() = delete;

    // The sheet's own two styles, without the nested menu set.
    static QList<StyleRule> Rules();
    // Adds a fresh copy of the workspace menus, then the two styles, to the
    // element's own styles; best called before its buttons are built.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
