#pragma once

#include "themes/StyleRule.h"

#include <QList>

namespace Ostrane::Themes {

// The AI chat window's own styles, in their order: the quick-prompt pills,
// the two action chips, the round send button, the web-search chip, the
// model pill, the suggestion cards, the scroll bars, selectable text, the
// flat prompt box and the model menu's disabled rows. They come after the
// workspace sets the window includes.
class AiVisionWindowStyles
{
public:
    AiVisionWindowStyles() = delete;

    static QList<StyleRule> Rules();
};

} // namespace Ostrane::Themes
