#pragma once

#include "themes/StyleRule.h"

#include <QList>

namespace Ostrane::Themes {

// The application-wide control styles, in their order: the window and text
// defaults, cards, dividers and lists, the dialog buttons (primary, select
// toggle, secondary, link, danger, ghost, preset mention rows), navigation
// and caption buttons; then the tool buttons
// ("tool", "toolIcon", "swatch", "counterCell") with their states, the
// stroked and filled icon paths ("icon", "iconFill"), and the frames, value
// boxes, sliders and menus of the tool options.
class ControlStyles
{
public:
    ControlStyles() = delete;

    static QList<StyleRule> Rules();
};

} // namespace Ostrane::Themes
