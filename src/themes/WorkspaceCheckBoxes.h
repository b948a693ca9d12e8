#pragma once

#include "themes/ControlTemplate.h"
#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// Check boxes of class "workspaceCheck": a 20 x 20 continuous-corner box
// with a stroked check mark or dash, accent fills when checked, a focus ring
// (PART_CheckFocus) for keyboard focus only and the whole control dimmed
// when disabled.
class WorkspaceCheckBoxes
{
public:
    WorkspaceCheckBoxes() = delete;

    static QList<StyleRule> Rules();
    // Adds a fresh copy of the set to the element's own styles.
    static void IncludeInto(QWidget* element);

    // The grid with the ring, the box and its two glyphs, and the text.
    static ControlTemplatePtr CheckTemplate();
};

} // namespace Ostrane::Themes
