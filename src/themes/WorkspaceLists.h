#pragma once

#include "themes/ControlTemplate.h"
#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// Items of list boxes of class "oztList" (at any depth) draw as one
// continuous-corner row surface (PART_WorkspaceListSurface) with a soft
// hover, a subtle selection and a pressed tint; the presenter stays clear.
class WorkspaceLists
{
public:
    WorkspaceLists() = delete;

    static QList<StyleRule> Rules();
    // Adds a fresh copy of the set to the element's own styles.
    static void IncludeInto(QWidget* element);

    // The row surface with its clear presenter.
    static ControlTemplatePtr ItemTemplate();
};

} // namespace Ostrane::Themes
