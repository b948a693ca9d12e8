#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// Toggle buttons of class "workspaceToggle" get one continuous-corner
// presenter (PART_ContinuousPresenter) as their template and the control
// corner radius; no colours.
class WorkspaceToggleButtons
{
public:
    WorkspaceToggleButtons() = delete;

    static QList<StyleRule> Rules();
    // Adds a fresh copy of the set to the element's own styles.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
