#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The tooltips of the workspace windows: the control corner radius drawn
// as continuous corners (the box PART_WorkspaceToolTip), the rest of the
// application-wide tooltip look kept.
class WorkspaceToolTips
{
public:
    WorkspaceToolTips() = delete;

    static QList<StyleRule> Rules();
    // Adds a fresh copy of the set to the element's own styles.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
