#pragma once

#include "themes/StyleRule.h"

#include <QList>

class QWidget;

namespace Ostrane::Themes {

// The workspace look of the dialog-style windows: their palette over the
// application's keys, the theme tiles' previews, their own brushes, shadows
// and motion durations. Included first, before the narrower workspace sets.
class Workspace
{
public:
    Workspace() = delete;

    // The element and what opens from it resolve the workspace resources.
    static void IncludeInto(QWidget* element);

    // The styles that hand the workspace text box and combo box templates
    // to every TextBox and ComboBox of an element.
    static QList<StyleRule> FieldTemplateRules();
    // Adds them to the element's own styles.
    static void UseFieldTemplates(QWidget* element);
};

} // namespace Ostrane::Themes
