#include "themes/Workspace.h"

#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

void Workspace::IncludeInto(QWidget* element)
{
    ThemeResolver::SetScope(element, ThemeScope::Workspace);
}

QList<StyleRule> Workspace::FieldTemplateRules()
{
    const QString templateKey = QStringLiteral("Template");
    return {
        StyleRule::Of(
            u"TextBox",
            {{templateKey, StyleValue::Of(QVariant::fromValue(ControlResources::WorkspaceTextBoxTemplate()))}}),
        StyleRule::Of(
            u"ComboBox",
            {{templateKey, StyleValue::Of(QVariant::fromValue(ControlResources::WorkspaceComboBoxTemplate()))}}),
    };
}

void Workspace::UseFieldTemplates(QWidget* element)
{
    ThemeStyles::Of(element).Add(FieldTemplateRules());
}

} // namespace Ostrane::Themes
