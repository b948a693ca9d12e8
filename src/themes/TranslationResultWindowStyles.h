#pragma once

#include "themes/StyleRule.h"

#include <QList>

namespace Ostrane::Themes {

// The full translation window's own styles, in their order: the language
// pickers, the source drawer, the pane labels, the target text, the source
// text box and its border, the status texts and the status dot. They come
// after the workspace sets the window includes.
class TranslationResultWindowStyles
{
public:
    TranslationResultWindowStyles() = delete;

    static QList<StyleRule> Rules();
};

} // namespace Ostrane::Themes
