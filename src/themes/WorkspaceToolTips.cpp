#include "themes/WorkspaceToolTips.h"

#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

QList<StyleRule> WorkspaceToolTips::Rules()
{
    return {StyleRule::Of(
        u"ToolTip", {{QStringLiteral("CornerRadius"), StyleValue::Resource(QStringLiteral("OztRadiusControl"))}})};
}

void WorkspaceToolTips::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
