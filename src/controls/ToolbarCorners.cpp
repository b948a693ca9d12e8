#include "controls/ToolbarCorners.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "themes/ThemeResolver.h"

#include <QWidget>

namespace Ostrane::Controls {

namespace {

const char* const IncludedProperty = "toolbarCorners";

bool Included(const QWidget* widget)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->property(IncludedProperty).toBool())
            return true;
    }
    return false;
}

} // namespace

void ToolbarCorners::Include(QWidget* element)
{
    element->setProperty(IncludedProperty, true);
    for (StyledButton* button : element->findChildren<StyledButton*>())
        button->RefreshStyle();
}

std::optional<CornerRadius> ToolbarCorners::RadiusFor(const QWidget* button)
{
    const QStringList classes = StyleClasses::Of(button);
    QString key;
    if (classes.contains(QStringLiteral("swatch")))
        key = QStringLiteral("OztRadiusSmall");
    else if (classes.contains(QStringLiteral("tool")) || classes.contains(QStringLiteral("toolIcon")) ||
             classes.contains(QStringLiteral("counterStyle")) || classes.contains(QStringLiteral("counterCell")))
        key = QStringLiteral("OztRadiusToolButton");
    if (key.isEmpty() || !Included(button))
        return std::nullopt;
    return Themes::ThemeResolver::Instance().ResolveCornerRadius(key, Themes::ThemeResolver::ScopeOf(button));
}

} // namespace Ostrane::Controls
