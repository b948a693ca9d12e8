#include "themes/ToolbarCorners.h"

#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

namespace {

StyleRule RadiusRule(const QStringList& classes, const QString& radiusKey)
{
    StyleRule rule;
    rule.TypeKey = QStringLiteral("Button");
    rule.Classes = classes;
    rule.Setters.append({QStringLiteral("CornerRadius"), StyleValue::Resource(radiusKey)});
    return rule;
}

} // namespace

QList<StyleRule> ToolbarCorners::Rules()
{
    QList<StyleRule> rules;
    for (const char* toolClass : {"tool", "toolIcon", "counterStyle", "counterCell"})
        rules.append(RadiusRule({QString::fromLatin1(toolClass)}, QStringLiteral("OztRadiusToolButton")));
    rules.append(RadiusRule({QStringLiteral("swatch")}, QStringLiteral("OztRadiusSmall")));
    return rules;
}

void ToolbarCorners::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
