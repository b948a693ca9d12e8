#include "themes/WorkspaceFlyouts.h"

#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

QList<StyleRule> WorkspaceFlyouts::Rules()
{
    // One continuous presenter bound to the flyout's look and content, no scroll viewer.
    const StyleValue presenter = StyleValue::Of(
        QVariant::fromValue(ControlResources::ContinuousPresenterTemplate(QStringLiteral("FlyoutPresenter"))));
    return {StyleRule::Of(u"FlyoutPresenter",
                          {{QStringLiteral("CornerRadius"), StyleValue::Resource(QStringLiteral("OztRadiusControl"))},
                           {QStringLiteral("Template"), presenter}})};
}

void WorkspaceFlyouts::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
    ThemeResolver::SetScope(element, ThemeScope::WorkspaceFlyouts);
}

} // namespace Ostrane::Themes
