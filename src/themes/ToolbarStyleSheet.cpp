#include "themes/ToolbarStyleSheet.h"

#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"
#include "themes/ToolbarCorners.h"

namespace Ostrane::Themes {

namespace {

StyleRule Rule(const QStringList& classes, const QStringList& states, const QString& property, StyleValue value)
{
    StyleRule rule;
    rule.TypeKey = QStringLiteral("Button");
    rule.Classes = classes;
    rule.States = states;
    rule.Setters.append({property, std::move(value)});
    // State looks paint the button's presenter.
    return states.isEmpty() ? rule : rule.OnPresenters();
}

} // namespace

QList<StyleRule> ToolbarStyleSheet::Rules()
{
    const QString background = QStringLiteral("Background");
    const QString hover = QStringLiteral("pointerover");
    const QString pressed = QStringLiteral("pressed");
    QList<StyleRule> rules;
    rules.append(Rule({}, {hover}, background, StyleValue::Resource(QStringLiteral("OztButtonHoverBrush"))));
    rules.append(Rule({}, {pressed}, background, StyleValue::Resource(QStringLiteral("OztButtonPressedBrush"))));
    for (const char* toolClass : {"tool", "toolIcon"}) {
        for (const QString& state : {hover, pressed}) {
            rules.append(Rule({QString::fromLatin1(toolClass), QStringLiteral("active")}, {state}, background,
                              StyleValue::Resource(QStringLiteral("OztButtonPressedBrush"))));
        }
    }
    for (const QString& state : {hover, pressed}) {
        const StyleValue accent = StyleValue::Resource(state == hover ? QStringLiteral("OztAccentHoverBrush")
                                                                      : QStringLiteral("OztAccentPressedBrush"));
        for (const char* toolClass : {"tool", "toolIcon"})
            rules.append(
                Rule({QString::fromLatin1(toolClass), QStringLiteral("primary")}, {state}, background, accent));
    }
    return rules;
}

ThemeDictionary& ToolbarStyleSheet::IncludeInto(QWidget* element)
{
    ToolbarCorners::IncludeInto(element);
    ThemeStyles::Of(element).Add(Rules());
    // Included after the nested sets, so its brushes come first.
    return ThemeResolver::IncludeCopy(element, ThemeScope::Toolbar);
}

} // namespace Ostrane::Themes
