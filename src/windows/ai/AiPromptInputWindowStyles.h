#pragma once

#include "themes/StyleRule.h"

#include <QList>

namespace Ostrane::Windows {

// The AI prompt card's own styles, after the workspace sets it includes: the
// flat prompt box, the round send button and the model pill.
class AiPromptInputWindowStyles
{
public:
    AiPromptInputWindowStyles() = delete;

    static QList<Themes::StyleRule> Rules();
};

} // namespace Ostrane::Windows
