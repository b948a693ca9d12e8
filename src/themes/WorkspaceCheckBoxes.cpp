#include "themes/WorkspaceCheckBoxes.h"

#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

TemplateValue Fixed(StyleValue value)
{
    return TemplateValue::Of(std::move(value));
}

TemplateValue Bound(const char* property)
{
    return TemplateValue::Bound(QString::fromLatin1(property));
}

TemplatePart Glyph(const char* name, const char* data)
{
    TemplatePart glyph{QStringLiteral("Path"), QString::fromLatin1(name), {}, {}};
    glyph.Values = {{QStringLiteral("Data"), Fixed(StyleValue::Of(QString::fromLatin1(data)))},
                    {QStringLiteral("IsVisible"), Fixed(StyleValue::Of(false))},
                    {QStringLiteral("Stroke"), Fixed(Key("OztSegmentedCheckedTextBrush"))},
                    {QStringLiteral("StrokeThickness"), Fixed(Number(1.8))},
                    {QStringLiteral("StrokeLineCap"), Fixed(StyleValue::Of(static_cast<int>(Qt::RoundCap)))},
                    {QStringLiteral("StrokeJoin"), Fixed(StyleValue::Of(static_cast<int>(Qt::RoundJoin)))}};
    return glyph;
}

} // namespace

ControlTemplatePtr WorkspaceCheckBoxes::CheckTemplate()
{
    static const ControlTemplatePtr made = [] {
        TemplatePart grid{QStringLiteral("Grid"), {}, {}, {}};
        grid.Values = {{QStringLiteral("ColumnWidth"), Fixed(Number(24))},
                       {QStringLiteral("Background"), Fixed(Transparent())}};
        TemplatePart focus{QStringLiteral("Border"), QStringLiteral("PART_CheckFocus"), {}, {}};
        focus.Values = {{QStringLiteral("Width"), Fixed(Number(24))},
                        {QStringLiteral("Height"), Fixed(Number(24))},
                        {QStringLiteral("CornerRadius"), Fixed(Key("OztRadiusSmall"))},
                        {QStringLiteral("BorderBrush"), Fixed(Key("OztAccentBrush"))},
                        {QStringLiteral("BorderThickness"), Fixed(Uniform(1))},
                        {QStringLiteral("IsVisible"), Fixed(StyleValue::Of(false))},
                        {QStringLiteral("IsHitTestVisible"), Fixed(StyleValue::Of(false))}};
        TemplatePart box{QStringLiteral("Border"), {}, {}, {}};
        box.Values = {{QStringLiteral("Width"), Fixed(Number(20))},
                      {QStringLiteral("Height"), Fixed(Number(20))},
                      {QStringLiteral("CornerRadius"), Fixed(Key("OztRadiusSmall"))},
                      {QStringLiteral("Background"), Bound("Background")},
                      {QStringLiteral("BorderBrush"), Bound("BorderBrush")},
                      {QStringLiteral("BorderThickness"), Bound("BorderThickness")}};
        TemplatePart content{QStringLiteral("ContentPresenter"), QStringLiteral("PART_ContentPresenter"), {}, {}};
        content.Values = {{QStringLiteral("Margin"), Fixed(Margins(4, 0, 0, 0))},
                          {QStringLiteral("Content"), Bound("Content")},
                          {QStringLiteral("ContentTemplate"), Bound("ContentTemplate")},
                          {QStringLiteral("Foreground"), Bound("Foreground")},
                          {QStringLiteral("HorizontalContentAlignment"), Bound("HorizontalContentAlignment")},
                          {QStringLiteral("VerticalContentAlignment"), Fixed(Alignment(Qt::AlignVCenter))},
                          {QStringLiteral("RecognizesAccessKey"), Fixed(StyleValue::Of(true))}};
        auto check = std::make_shared<ControlTemplate>();
        check->TargetType = QStringLiteral("CheckBox");
        check->Parts = {std::move(grid),
                        std::move(focus),
                        std::move(box),
                        Glyph("PART_CheckGlyph", "M0,3.8 L3,6.8 L8.8,0"),
                        Glyph("PART_MixedGlyph", "M0,0 L8.8,0"),
                        std::move(content)};
        return ControlTemplatePtr(check);
    }();
    return made;
}

QList<StyleRule> WorkspaceCheckBoxes::Rules()
{
    const auto rule = [](const char16_t* selector, Setters setters) {
        return StyleRule::Of(selector, std::move(setters));
    };
    const StyleValue checkedFill = Key("OztSegmentedCheckedBgBrush");
    return {
        rule(u"CheckBox.workspaceCheck",
             {{QStringLiteral("MinHeight"), Number(32)},
              {QStringLiteral("Foreground"), Key("OztTextPrimaryBrush")},
              {QStringLiteral("Background"), Key("OztInputBgBrush")},
              {QStringLiteral("BorderBrush"), Key("OztTextMutedBrush")},
              {QStringLiteral("BorderThickness"), Uniform(1)},
              {QStringLiteral("FocusAdorner"), StyleValue::Of(QVariant())},
              {QStringLiteral("Template"), StyleValue::Of(QVariant::fromValue(CheckTemplate()))}}),
        rule(u"CheckBox.workspaceCheck:pointerover", {{QStringLiteral("BorderBrush"), Key("OztAccentBrush")}}),
        rule(u"CheckBox.workspaceCheck:pressed", {{QStringLiteral("Background"), Key("OztButtonPressedBrush")}}),
        rule(u"CheckBox.workspaceCheck:checked, CheckBox.workspaceCheck:indeterminate",
             {{QStringLiteral("Background"), checkedFill}, {QStringLiteral("BorderBrush"), checkedFill}}),
        rule(u"CheckBox.workspaceCheck:checked:pointerover, CheckBox.workspaceCheck:indeterminate:pointerover",
             {{QStringLiteral("Background"), Key("OztAccentHoverBrush")}}),
        rule(u"CheckBox.workspaceCheck:checked:pressed, CheckBox.workspaceCheck:indeterminate:pressed",
             {{QStringLiteral("Background"), Key("OztAccentPressedBrush")}}),
        rule(u"CheckBox.workspaceCheck:checked /template/ Path#PART_CheckGlyph, "
             u"CheckBox.workspaceCheck:indeterminate /template/ Path#PART_MixedGlyph, "
             u"CheckBox.workspaceCheck:focus-visible /template/ Border#PART_CheckFocus",
             {{QStringLiteral("IsVisible"), StyleValue::Of(true)}}),
        rule(u"CheckBox.workspaceCheck:disabled", {{QStringLiteral("Opacity"), Number(0.45)}}),
    };
}

void WorkspaceCheckBoxes::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
