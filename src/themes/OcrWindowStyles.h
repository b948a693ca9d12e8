#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The text-recognition result window's own styles, in their order: pane
// heads, line cards and their badges, the edit and merged text boxes, the
// title-bar close button, the comparison toggle, the reflow tool bar,
// pills, lamps, document blocks, progress and stage looks, the grow menu
// and the floating text tool bar. They come after the workspace sets the
// window includes.
class OcrWindowStyles
{
public:
    OcrWindowStyles() = delete;

    static QList<StyleRule> Rules();
};

} // namespace Ostrane::Themes
