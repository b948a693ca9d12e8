#include "themes/WorkspaceMenus.h"

#include "themes/ControlTemplate.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

namespace {

TemplatePart BorderPart(const QString& name, const QStringList& bound)
{
    TemplatePart border{QStringLiteral("Border"), name, {}, {}};
    for (const QString& property : bound)
        border.Values.append({property, TemplateValue::Bound(property)});
    return border;
}

ControlTemplatePtr Continuous(const QString& targetType, QList<TemplatePart> parts)
{
    auto made = std::make_shared<ControlTemplate>();
    made->TargetType = targetType;
    made->Parts = std::move(parts);
    made->ContinuousCorners = true;
    return made;
}

ControlTemplatePtr ContextMenuTemplate()
{
    static const ControlTemplatePtr made = Continuous(
        QStringLiteral("ContextMenu"),
        {BorderPart({}, {QStringLiteral("Background"), QStringLiteral("BorderBrush"), QStringLiteral("BorderThickness"),
                         QStringLiteral("Padding"), QStringLiteral("MaxWidth"), QStringLiteral("MinHeight"),
                         QStringLiteral("HorizontalAlignment"), QStringLiteral("CornerRadius")})});
    return made;
}

ControlTemplatePtr FlyoutPresenterTemplate()
{
    static const ControlTemplatePtr made =
        Continuous(QStringLiteral("MenuFlyoutPresenter"),
                   {BorderPart(QStringLiteral("LayoutRoot"),
                               {QStringLiteral("Background"), QStringLiteral("BorderBrush"),
                                QStringLiteral("BorderThickness"), QStringLiteral("CornerRadius")})});
    return made;
}

// The item row, the gesture text through the set's converter, the chevron
// from the set's geometry and the submenu surface in the set's brushes.
ControlTemplatePtr MenuItemTemplate()
{
    static const ControlTemplatePtr made = [] {
        TemplatePart root =
            BorderPart(QStringLiteral("PART_LayoutRoot"),
                       {QStringLiteral("Padding"), QStringLiteral("Background"), QStringLiteral("BorderBrush"),
                        QStringLiteral("BorderThickness"), QStringLiteral("CornerRadius")});
        TemplatePart gesture{QStringLiteral("TextBlock"), QStringLiteral("PART_InputGestureText"), {}, {}};
        gesture.Values.append(
            {QStringLiteral("Text"),
             {StyleValue::Resource(QStringLiteral("OztMenuKeyGestureConverter")), QStringLiteral("InputGesture")}});
        TemplatePart chevron{QStringLiteral("Path"), QStringLiteral("PART_ChevronPath"), {}, {}};
        chevron.Values.append({QStringLiteral("Data"),
                               TemplateValue::Of(StyleValue::Resource(QStringLiteral("OztMenuChevronGeometry")))});
        TemplatePart submenu{QStringLiteral("Border"), {}, {}, {}};
        submenu.Values = {
            {QStringLiteral("Background"),
             TemplateValue::Of(StyleValue::Resource(QStringLiteral("OztMenuBackgroundBrush")))},
            {QStringLiteral("BorderBrush"),
             TemplateValue::Of(StyleValue::Resource(QStringLiteral("OztMenuBorderBrush")))},
            {QStringLiteral("CornerRadius"),
             TemplateValue::Of(StyleValue::Resource(QStringLiteral("OztRadiusControl")))},
        };
        return Continuous(QStringLiteral("MenuItem"), {root, gesture, chevron, submenu});
    }();
    return made;
}

ControlTemplatePtr SeparatorTemplate()
{
    static const ControlTemplatePtr made = [] {
        auto bare = std::make_shared<ControlTemplate>();
        bare->TargetType = QStringLiteral("MenuItem");
        bare->Parts.append(TemplatePart{QStringLiteral("Separator"), {}, {}, {}});
        return ControlTemplatePtr(bare);
    }();
    return made;
}

StyleValue TemplateOf(const ControlTemplatePtr& made)
{
    return StyleValue::Of(QVariant::fromValue(made));
}

} // namespace

QList<StyleRule> WorkspaceMenus::Rules()
{
    const StyleValue radius = StyleValue::Resource(QStringLiteral("OztRadiusControl"));
    const QString cornerRadius = QStringLiteral("CornerRadius");
    const QString templateKey = QStringLiteral("Template");
    return {
        StyleRule::Of(u"ContextMenu", {{cornerRadius, radius}, {templateKey, TemplateOf(ContextMenuTemplate())}}),
        StyleRule::Of(u"MenuFlyoutPresenter",
                      {{cornerRadius, radius}, {templateKey, TemplateOf(FlyoutPresenterTemplate())}}),
        StyleRule::Of(u"MenuItem", {{cornerRadius, radius}, {templateKey, TemplateOf(MenuItemTemplate())}}),
        StyleRule::Of(u"MenuItem:separator", {{templateKey, TemplateOf(SeparatorTemplate())}}),
    };
}

void WorkspaceMenus::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
    ThemeResolver::IncludeCopy(element, ThemeScope::WorkspaceMenus);
}

} // namespace Ostrane::Themes
