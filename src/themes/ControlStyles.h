#pragma once

#include "themes/StyleRule.h"

#include <QList>

namespace Ostrane::Themes {

// The application-wide control styles, in their order: the window and text
// defaults, cards, dividers and lists, the dialog, navigation and caption
// buttons; the tool buttons, counter cells, toolbar dividers and groups,
// icons, swatches, option hosts and value boxes, pills, text segments, the
// compact slider, the tool check box and the eye toggle; then text boxes,
// combo boxes, segmented groups, key caps, field labels, menus and menu
// items, separators, the reorder placeholder, small icons and icon buttons,
// badges, the skeleton, the selection float bar, scroll bars and the states
// of the continuous choices.
class ControlStyles
{
public:
    ControlStyles() = delete;

    static QList<StyleRule> Rules();
};

} // namespace Ostrane::Themes
