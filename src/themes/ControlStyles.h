#pragma once

#include "themes/StyleRule.h"

#include <QList>

namespace Ostrane::Themes {

// The application-wide control styles, in their order: the tool buttons
// ("tool", "toolIcon") and the stroked and filled icon paths ("icon",
// "iconFill").
class ControlStyles
{
public:
    ControlStyles() = delete;

    static QList<StyleRule> Rules();
};

} // namespace Ostrane::Themes
