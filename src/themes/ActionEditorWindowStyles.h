#pragma once

#include "themes/StyleRule.h"

#include <QList>

namespace Ostrane::Themes {

// The action editor's own styles: the chosen segment, the key-cap buttons
// and their recording look, the module rows of the step list with their
// expanded, dragging and hover looks, the rows' icon buttons and stroked
// icons, and the drop gap. They come after the workspace sets.
class ActionEditorWindowStyles
{
public:
    ActionEditorWindowStyles() = delete;

    static QList<StyleRule> Rules();
};

} // namespace Ostrane::Themes
