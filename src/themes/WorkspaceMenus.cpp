#include "themes/WorkspaceMenus.h"

#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

QList<StyleRule> WorkspaceMenus::Rules()
{
    const StyleValue radius = StyleValue::Resource(QStringLiteral("OztRadiusControl"));
    return {
        StyleRule::Of(u"ContextMenu", {{QStringLiteral("CornerRadius"), radius}}),
        StyleRule::Of(u"MenuFlyoutPresenter", {{QStringLiteral("CornerRadius"), radius}}),
        StyleRule::Of(u"MenuItem", {{QStringLiteral("CornerRadius"), radius}}),
    };
}

void WorkspaceMenus::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
    ThemeResolver::SetScope(element, ThemeScope::WorkspaceMenus);
}

} // namespace Ostrane::Themes
