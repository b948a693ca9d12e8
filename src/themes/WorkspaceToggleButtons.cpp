#include "themes/WorkspaceToggleButtons.h"

#include "themes/ControlResources.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

QList<StyleRule> WorkspaceToggleButtons::Rules()
{
    return {StyleRule::Of(
        u"ToggleButton.workspaceToggle",
        {{QStringLiteral("CornerRadius"), StyleValue::Resource(QStringLiteral("OztRadiusControl"))},
         {QStringLiteral("Template"), StyleValue::Of(QVariant::fromValue(ControlResources::ContinuousPresenterTemplate(
                                          QStringLiteral("ToggleButton"))))}})};
}

void WorkspaceToggleButtons::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
