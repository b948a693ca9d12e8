#include "themes/WorkspaceAi.h"

#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

ControlTemplatePtr WorkspaceAi::CircleButtonTemplate()
{
    static const ControlTemplatePtr made = [] {
        TemplatePart presenter{QStringLiteral("ContentPresenter"), QStringLiteral("PART_ContentPresenter"), {}, {}};
        for (const char* property :
             {"Background", "BorderBrush", "BorderThickness", "CornerRadius", "Content", "ContentTemplate", "Padding"})
            presenter.Values.append(
                {QString::fromLatin1(property), TemplateValue::Bound(QString::fromLatin1(property))});
        presenter.Values.append({QStringLiteral("RecognizesAccessKey"), TemplateValue::Of(StyleValue::Of(true))});
        for (const char* property : {"HorizontalContentAlignment", "VerticalContentAlignment"})
            presenter.Values.append(
                {QString::fromLatin1(property), TemplateValue::Bound(QString::fromLatin1(property))});
        auto circle = std::make_shared<ControlTemplate>();
        circle->Parts = {std::move(presenter)};
        return ControlTemplatePtr(circle);
    }();
    return made;
}

QList<StyleRule> WorkspaceAi::Rules()
{
    return {StyleRule::Of(u"Button.workspaceCircle",
                          {{QStringLiteral("Template"), StyleValue::Of(QVariant::fromValue(CircleButtonTemplate()))}})};
}

void WorkspaceAi::IncludeInto(QWidget* element)
{
    ThemeResolver::SetScope(element, ThemeScope::WorkspaceAi);
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
