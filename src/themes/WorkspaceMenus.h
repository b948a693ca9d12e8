#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The menu shape of the workspace windows: context menus, menu flyouts and
// menu items take the control corner radius, and menus inside an including
// element show the workspace card and border colours. Never part of the
// application-wide styles.
class WorkspaceMenus
{
public:
    WorkspaceMenus() = delete;

    static QList<StyleRule> Rules();
    // Adds a fresh copy of the set to the element's own styles and its menu brushes to the
    // element's scope.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
