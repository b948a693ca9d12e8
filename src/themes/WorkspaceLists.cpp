#include "themes/WorkspaceLists.h"

#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

TemplateValue Bound(const char* property)
{
    return TemplateValue::Bound(QString::fromLatin1(property));
}

} // namespace

ControlTemplatePtr WorkspaceLists::ItemTemplate()
{
    static const ControlTemplatePtr made = [] {
        TemplatePart surface{QStringLiteral("Border"), QStringLiteral("PART_WorkspaceListSurface"), {}, {}};
        for (const char* property : {"Background", "BorderBrush", "BorderThickness", "CornerRadius", "Padding"})
            surface.Values.append({QString::fromLatin1(property), Bound(property)});
        TemplatePart presenter{QStringLiteral("ContentPresenter"), QStringLiteral("PART_ContentPresenter"), {}, {}};
        presenter.Values.append({QStringLiteral("Background"), TemplateValue::Of(Transparent())});
        for (const char* property :
             {"Content", "ContentTemplate", "HorizontalContentAlignment", "VerticalContentAlignment"})
            presenter.Values.append({QString::fromLatin1(property), Bound(property)});
        auto item = std::make_shared<ControlTemplate>();
        item->TargetType = QStringLiteral("ListBoxItem");
        item->Parts = {std::move(surface), std::move(presenter)};
        return ControlTemplatePtr(item);
    }();
    return made;
}

QList<StyleRule> WorkspaceLists::Rules()
{
    const QString background = QStringLiteral("Background");
    return {
        StyleRule::Of(u"ListBox.oztList ListBoxItem",
                      {{QStringLiteral("CornerRadius"), Key("OztRadiusControl")},
                       {QStringLiteral("Template"), StyleValue::Of(QVariant::fromValue(ItemTemplate()))}}),
        StyleRule::Of(u"ListBox.oztList ListBoxItem:pointerover /template/ ContentPresenter#PART_ContentPresenter, "
                      u"ListBox.oztList ListBoxItem:selected /template/ ContentPresenter#PART_ContentPresenter, "
                      u"ListBox.oztList ListBoxItem:pressed /template/ ContentPresenter#PART_ContentPresenter",
                      {{background, Transparent()}, {QStringLiteral("Foreground"), Key("OztTextPrimaryBrush")}}),
        StyleRule::Of(u"ListBox.oztList ListBoxItem:pointerover /template/ Border#PART_WorkspaceListSurface",
                      {{background, Key("OztRowHoverBgBrush")}}),
        StyleRule::Of(u"ListBox.oztList ListBoxItem:selected /template/ Border#PART_WorkspaceListSurface",
                      {{background, Key("OztSubtleBrush")}}),
        StyleRule::Of(u"ListBox.oztList ListBoxItem:pressed /template/ Border#PART_WorkspaceListSurface",
                      {{background, Key("OztButtonPressedBrush")}}),
    };
}

void WorkspaceLists::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
