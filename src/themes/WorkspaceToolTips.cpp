#include "themes/WorkspaceToolTips.h"

#include "themes/ControlResources.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

QList<StyleRule> WorkspaceToolTips::Rules()
{
    // The application's tooltip tree, its box a continuous-corner border.
    const ControlTemplatePtr look = ControlResources::ToolTipTemplate(QStringLiteral("PART_WorkspaceToolTip"));
    return {StyleRule::Of(u"ToolTip",
                          {{QStringLiteral("CornerRadius"), StyleValue::Resource(QStringLiteral("OztRadiusControl"))},
                           {QStringLiteral("Template"), StyleValue::Of(QVariant::fromValue(look))}})};
}

void WorkspaceToolTips::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
