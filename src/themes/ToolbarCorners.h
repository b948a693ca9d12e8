#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The shape that a floating bar or option panel gives the buttons inside
// it: the tool-button radius for "tool", "toolIcon", "counterStyle" and
// "counterCell", the small radius for "swatch" (which wins). Never part of
// the application-wide styles: buttons outside an including element keep
// the application-wide look.
class ToolbarCorners
{
public:
    ToolbarCorners() = delete;

    static QList<StyleRule> Rules();
    // Adds the rules to the element's own styles; best called before its
    // buttons are built.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
