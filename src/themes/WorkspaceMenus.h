#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The menu shape of the workspace windows: context menus, menu flyouts and
// menu items take the control corner radius and continuous-corner
// templates, and menus inside an including element show the workspace card
// and border colours ("OztMenuBackgroundBrush", "OztMenuBorderBrush"), the
// platform's key gesture wording ("OztMenuKeyGestureConverter") and the
// submenu chevron ("OztMenuChevronGeometry"). Never part of the
// application-wide styles; every includer gets a fresh copy.
class WorkspaceMenus
{
public:
    WorkspaceMenus() = delete;

    static QList<StyleRule> Rules();
    // Adds a fresh copy of the set to the element's own styles and of its
    // dictionary to the element's scope.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
