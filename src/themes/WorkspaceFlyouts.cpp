#include "themes/WorkspaceFlyouts.h"

#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

QList<StyleRule> WorkspaceFlyouts::Rules()
{
    return {StyleRule::Of(u"FlyoutPresenter", {{QStringLiteral("CornerRadius"),
                                                StyleValue::Resource(QStringLiteral("OztRadiusControl"))}})};
}

void WorkspaceFlyouts::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
    ThemeResolver::SetScope(element, ThemeScope::WorkspaceFlyouts);
}

} // namespace Ostrane::Themes
