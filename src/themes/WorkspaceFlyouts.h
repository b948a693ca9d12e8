#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The plain flyouts of the text-recognition window take the control corner
// radius; the set brings the shadows of the window's floating surfaces
// (fix pop-up, grow menu, toast) into the including element's scope.
class WorkspaceFlyouts
{
public:
    WorkspaceFlyouts() = delete;

    static QList<StyleRule> Rules();
    // Adds a fresh copy of the set to the element's own styles and its shadows to the element's
    // scope.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
