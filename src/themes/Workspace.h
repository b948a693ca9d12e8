#pragma once

#include "themes/ControlTemplate.h"
#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The workspace look of the dialog-style windows: their palette over the
// application's keys, the theme tiles' previews, their own brushes, shadows
// and motion durations, and one flat list of styles: the weather picker
// card, the search popups and cards, then every button (the workspace
// template), navigation, icons, titles, fields, theme tiles and the close
// button, with their transitions switched off in a window of class
// "reduceMotion". Included first, before the narrower workspace sets.
class Workspace
{
public:
    Workspace() = delete;

    // A fresh copy of the style list; its static values (shadows, the fast
    // motion duration) are looked up now, once.
    static QList<StyleRule> Rules();
    // The element and what opens from it resolve the workspace resources
    // and take a fresh copy of the styles.
    static void IncludeInto(QWidget* element);

    // A search result list item: one clear presenter, its content stretched.
    static ControlTemplatePtr SearchResultItemTemplate();
};

} // namespace Ostrane::Themes
