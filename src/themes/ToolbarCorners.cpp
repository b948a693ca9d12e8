#include "themes/ToolbarCorners.h"

#include "themes/ControlResources.h"
#include "themes/ThemeStyles.h"
#include "themes/WorkspaceMenus.h"

namespace Ostrane::Themes {

QList<StyleRule> ToolbarCorners::Rules()
{
    const StyleValue buttonTemplate = ControlResources::Static(QStringLiteral("OztToolbarButtonTemplate"));
    return {
        StyleRule::Of(u"Button.tool, Button.toolIcon, Button.counterStyle, Button.counterCell",
                      {{QStringLiteral("Template"), buttonTemplate},
                       {QStringLiteral("CornerRadius"), StyleValue::Resource(QStringLiteral("OztRadiusToolButton"))}}),
        StyleRule::Of(u"Button.swatch",
                      {{QStringLiteral("Template"), buttonTemplate},
                       {QStringLiteral("CornerRadius"), StyleValue::Resource(QStringLiteral("OztRadiusSmall"))}}),
    };
}

void ToolbarCorners::IncludeInto(QWidget* element)
{
    WorkspaceMenus::IncludeInto(element);
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
