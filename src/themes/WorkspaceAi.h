#pragma once

#include "themes/ControlTemplate.h"
#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The look of the two AI windows over the workspace look: their chat,
// bubble, toast, input and scroll-thumb brushes, their shadows, the marker
// "OztWorkspaceAiScope", and buttons of class "workspaceCircle" reduced to
// their content presenter.
class WorkspaceAi
{
public:
    WorkspaceAi() = delete;

    static QList<StyleRule> Rules();
    // Includes the set's dictionary and a fresh copy of its styles in the
    // element, after those it has.
    static void IncludeInto(QWidget* element);

    // A bare presenter: size, fill and corners come from the window's styles.
    static ControlTemplatePtr CircleButtonTemplate();
};

} // namespace Ostrane::Themes
