#include "themes/ControlResources.h"

#include "themes/CornerRadius.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeResolver.h"

#include <QBrush>
#include <QColor>
#include <QMarginsF>

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

StyleValue Literal(QVariant value)
{
    return StyleValue::Of(std::move(value));
}

TemplateValue Bound(const QString& property)
{
    return TemplateValue::Bound(property);
}

TemplateValue Fixed(StyleValue value)
{
    return TemplateValue::Of(std::move(value));
}

// The presenter of the continuous toolbar templates: the button's look
// bound through, access keys on.
TemplatePart ContinuousPresenter()
{
    TemplatePart part{QStringLiteral("ContentPresenter"), QStringLiteral("PART_ContinuousPresenter"), {}, {}};
    for (const char* property :
         {"Background", "BorderBrush", "BorderThickness", "CornerRadius", "Content", "ContentTemplate", "Padding"})
        part.Values.append({QString::fromLatin1(property), Bound(QString::fromLatin1(property))});
    part.Values.append({QStringLiteral("RecognizesAccessKey"), Fixed(Literal(true))});
    part.Values.append(
        {QStringLiteral("HorizontalContentAlignment"), Bound(QStringLiteral("HorizontalContentAlignment"))});
    part.Values.append({QStringLiteral("VerticalContentAlignment"), Bound(QStringLiteral("VerticalContentAlignment"))});
    return part;
}

ControlTemplatePtr PresenterTemplate(const QString& targetType, TemplatePart presenter)
{
    auto made = std::make_shared<ControlTemplate>();
    made->TargetType = targetType;
    made->Parts.append(std::move(presenter));
    return made;
}

ControlThemePtr ToolTipTheme()
{
    auto theme = std::make_shared<ControlTheme>();
    theme->TargetType = QStringLiteral("ToolTip");
    theme->Setters = {
        {QStringLiteral("Background"), StyleValue::Resource(QStringLiteral("OztTooltipBgBrush"))},
        {QStringLiteral("Foreground"), StyleValue::Resource(QStringLiteral("OztTooltipFgBrush"))},
        {QStringLiteral("BorderBrush"), StyleValue::Resource(QStringLiteral("OztTooltipBorderBrush"))},
        {QStringLiteral("BorderThickness"), Literal(1.0)},
        {QStringLiteral("CornerRadius"), Literal(QVariant::fromValue(Controls::CornerRadius(6)))},
        {QStringLiteral("Padding"), Margins(8, 5, 8, 5)},
        {QStringLiteral("FontSize"), Literal(12.0)},
        {QStringLiteral("MaxWidth"), Literal(360.0)},
        {QStringLiteral("Template"), Literal(QVariant::fromValue(ControlResources::ToolTipTemplate({})))},
    };
    return theme;
}

} // namespace

ControlResources& ControlResources::Instance()
{
    static ControlResources resources;
    return resources;
}

ControlResources::ControlResources()
{
    m_builders.insert(QStringLiteral("OztToolbarButtonTemplate"), [] {
        return QVariant::fromValue(PresenterTemplate(QStringLiteral("Button"), ContinuousPresenter()));
    });
    m_builders.insert(QStringLiteral("OztContinuousToolbarSurfaceTheme"), [] {
        auto theme = std::make_shared<ControlTheme>();
        theme->TargetType = QStringLiteral("ContentControl");
        theme->Setters = {
            {QStringLiteral("HorizontalContentAlignment"), Literal(QStringLiteral("Stretch"))},
            {QStringLiteral("VerticalContentAlignment"), Literal(QStringLiteral("Stretch"))},
            {QStringLiteral("Template"),
             Literal(QVariant::fromValue(PresenterTemplate(QStringLiteral("ContentControl"), ContinuousPresenter())))},
        };
        return QVariant::fromValue(ControlThemePtr(theme));
    });
    m_builders.insert(QStringLiteral("OztToolbarOptionSurfaceTheme"), [this] {
        auto theme = std::make_shared<ControlTheme>();
        theme->TargetType = QStringLiteral("ContentControl");
        theme->BasedOn = Theme(QStringLiteral("OztContinuousToolbarSurfaceTheme"));
        theme->Setters = {
            {QStringLiteral("Background"), Transparent()},
            {QStringLiteral("BorderBrush"), StyleValue::Resource(QStringLiteral("OztBorderBrush"))},
            {QStringLiteral("BorderThickness"), Literal(1.0)},
            {QStringLiteral("CornerRadius"), StyleValue::Resource(QStringLiteral("OztRadiusToolButton"))},
            {QStringLiteral("Height"), Literal(28.0)},
            {QStringLiteral("Padding"), Margins(8, 0, 8, 0)},
        };
        return QVariant::fromValue(ControlThemePtr(theme));
    });
    m_builders.insert(QStringLiteral("OztContinuousToolbarButtonTheme"), [] {
        auto theme = std::make_shared<ControlTheme>();
        theme->TargetType = QStringLiteral("Button");
        theme->Setters = {{QStringLiteral("Template"), Static(QStringLiteral("OztToolbarButtonTemplate"))}};
        return QVariant::fromValue(ControlThemePtr(theme));
    });
    m_builders.insert(QStringLiteral("OztContinuousChoiceTemplate"), [] {
        TemplatePart border{QStringLiteral("Border"), QStringLiteral("PART_ContinuousChoice"), {}, {}};
        for (const char* property : {"Background", "BorderBrush", "BorderThickness", "CornerRadius", "Padding"})
            border.Values.append({QString::fromLatin1(property), Bound(QString::fromLatin1(property))});
        TemplatePart presenter{QStringLiteral("ContentPresenter"),
                               QStringLiteral("PART_ContentPresenter"),
                               {QStringLiteral("continuousChoiceContent")},
                               {}};
        for (const char* property : {"Content", "ContentTemplate", "Foreground"})
            presenter.Values.append({QString::fromLatin1(property), Bound(QString::fromLatin1(property))});
        presenter.Values.append({QStringLiteral("RecognizesAccessKey"), Fixed(Literal(true))});
        presenter.Values.append(
            {QStringLiteral("HorizontalContentAlignment"), Bound(QStringLiteral("HorizontalContentAlignment"))});
        presenter.Values.append(
            {QStringLiteral("VerticalContentAlignment"), Bound(QStringLiteral("VerticalContentAlignment"))});
        auto made = std::make_shared<ControlTemplate>();
        made->TargetType = QStringLiteral("Button");
        made->Parts = {std::move(border), std::move(presenter)};
        return QVariant::fromValue(ControlTemplatePtr(made));
    });
    m_builders.insert(QStringLiteral("ToolTip"), [] { return QVariant::fromValue(ToolTipTheme()); });
}

std::optional<QVariant> ControlResources::Find(const QString& key)
{
    if (const auto built = m_built.constFind(key); built != m_built.cend())
        return *built;
    const auto builder = m_builders.constFind(key);
    if (builder == m_builders.cend())
        return std::nullopt;
    const QVariant value = (*builder)();
    m_built.insert(key, value);
    return value;
}

ControlTemplatePtr ControlResources::Template(const QString& key)
{
    const auto value = Find(key);
    return value ? value->value<ControlTemplatePtr>() : nullptr;
}

ControlThemePtr ControlResources::Theme(const QString& key)
{
    const auto value = Find(key);
    return value ? value->value<ControlThemePtr>() : nullptr;
}

StyleValue ControlResources::Static(const QString& key)
{
    return StyleValue::Of(Instance().Find(key).value_or(QVariant()));
}

ControlTemplatePtr ControlResources::DefaultButtonTemplate()
{
    static const ControlTemplatePtr made = [] {
        TemplatePart presenter = ContinuousPresenter();
        presenter.Name = QStringLiteral("PART_ContentPresenter");
        presenter.Values.append({QStringLiteral("Foreground"), Bound(QStringLiteral("Foreground"))});
        return PresenterTemplate(QStringLiteral("Button"), std::move(presenter));
    }();
    return made;
}

ControlTemplatePtr ControlResources::CompactSliderTemplate()
{
    static const ControlTemplatePtr made = [] {
        TemplatePart rail{QStringLiteral("Border"), QStringLiteral("Rail"), {}, {}};
        rail.Values = {{QStringLiteral("Height"), Fixed(Literal(4.0))},
                       {QStringLiteral("CornerRadius"), Fixed(Literal(QVariant::fromValue(Controls::CornerRadius(2))))},
                       {QStringLiteral("Background"), Bound(QStringLiteral("BorderBrush"))}};
        TemplatePart thumb{QStringLiteral("Thumb"), QStringLiteral("PART_Thumb"), {}, {}};
        thumb.Values = {{QStringLiteral("Width"), Fixed(Literal(16.0))},
                        {QStringLiteral("Height"), Fixed(Literal(16.0))},
                        {QStringLiteral("Fill"), Fixed(StyleValue::Resource(QStringLiteral("OztAccentBrush")))},
                        {QStringLiteral("DotFill"), Fixed(Literal(QBrush(QColor::fromRgba(0xFFFFFFFF))))},
                        {QStringLiteral("DotMargin"), Fixed(Literal(4.0))}};
        auto slider = std::make_shared<ControlTemplate>();
        slider->TargetType = QStringLiteral("Slider");
        slider->Parts = {std::move(rail), std::move(thumb)};
        return ControlTemplatePtr(slider);
    }();
    return made;
}

ControlTemplatePtr ControlResources::ToolCheckBoxTemplate()
{
    static const ControlTemplatePtr made = [] {
        TemplatePart box{QStringLiteral("Border"), QStringLiteral("Box"), {}, {}};
        box.Values = {{QStringLiteral("Width"), Fixed(Literal(16.0))},
                      {QStringLiteral("Height"), Fixed(Literal(16.0))},
                      {QStringLiteral("CornerRadius"), Fixed(Literal(QVariant::fromValue(Controls::CornerRadius(4))))},
                      {QStringLiteral("BorderThickness"), Fixed(Literal(1.0))},
                      {QStringLiteral("Background"), Bound(QStringLiteral("Background"))},
                      {QStringLiteral("BorderBrush"), Bound(QStringLiteral("BorderBrush"))}};
        TemplatePart mark{QStringLiteral("Path"), QStringLiteral("checkMark"), {}, {}};
        mark.Values = {
            {QStringLiteral("Data"), Fixed(Literal(QStringLiteral("M 0,3.8 L 3,6.8 L 8.8,0")))},
            {QStringLiteral("Stroke"), Fixed(StyleValue::Resource(QStringLiteral("OztSegmentedCheckedTextBrush")))},
            {QStringLiteral("StrokeThickness"), Fixed(Literal(1.8))},
            {QStringLiteral("StrokeLineCap"), Fixed(Literal(static_cast<int>(Qt::RoundCap)))},
            {QStringLiteral("StrokeJoin"), Fixed(Literal(static_cast<int>(Qt::RoundJoin)))}};
        TemplatePart content{QStringLiteral("ContentPresenter"), {}, {}, {}};
        content.Values = {{QStringLiteral("Content"), Bound(QStringLiteral("Content"))},
                          {QStringLiteral("Margin"), Bound(QStringLiteral("Padding"))}};
        auto check = std::make_shared<ControlTemplate>();
        check->TargetType = QStringLiteral("CheckBox");
        check->Parts = {std::move(box), std::move(mark), std::move(content)};
        return ControlTemplatePtr(check);
    }();
    return made;
}

ControlTemplatePtr ControlResources::SegmentTemplate(const QString& targetType)
{
    // The two kinds differ only in their side padding.
    const auto build = [](const QString& type, double sidePadding) {
        TemplatePart border{QStringLiteral("Border"), QStringLiteral("PART_SegmentBorder"), {}, {}};
        border.Values = {
            {QStringLiteral("Background"), Bound(QStringLiteral("Background"))},
            {QStringLiteral("BorderBrush"), Fixed(Transparent())},
            {QStringLiteral("BorderThickness"), Fixed(Literal(1.0))},
            {QStringLiteral("Padding"), Fixed(Margins(sidePadding, 0, sidePadding, 0))},
            {QStringLiteral("CornerRadius"), Fixed(StyleValue::Resource(QStringLiteral("OztRadiusSegmentInner")))},
            {QStringLiteral("Height"), Fixed(Literal(28.0))},
            {QStringLiteral("MinHeight"), Fixed(Literal(28.0))},
            {QStringLiteral("MaxHeight"), Fixed(Literal(28.0))},
            {QStringLiteral("Margin"), Fixed(Margins(0, 0, 0, 0))}};
        TemplatePart text{QStringLiteral("TextBlock"), {}, {}, {}};
        text.Values = {{QStringLiteral("Text"), Bound(QStringLiteral("Content"))},
                       {QStringLiteral("Foreground"), Bound(QStringLiteral("Foreground"))},
                       {QStringLiteral("FontWeight"), Bound(QStringLiteral("FontWeight"))}};
        auto segment = std::make_shared<ControlTemplate>();
        segment->TargetType = type;
        segment->Parts = {std::move(border), std::move(text)};
        return ControlTemplatePtr(segment);
    };
    static const ControlTemplatePtr radio = build(QStringLiteral("RadioButton"), 15);
    static const ControlTemplatePtr toggle = build(QStringLiteral("ToggleButton"), 13);
    return targetType == QLatin1String("ToggleButton") ? toggle : radio;
}

ControlTemplatePtr ControlResources::ToolTipTemplate(const QString& continuousBorderName)
{
    // An unnamed plain border has circular corners; a named one is a
    // continuous-corner border.
    TemplatePart border{QStringLiteral("Border"), continuousBorderName, {}, {}};
    for (const char* property : {"Background", "BorderBrush", "BorderThickness", "CornerRadius", "Padding", "MaxWidth"})
        border.Values.append({QString::fromLatin1(property), Bound(QString::fromLatin1(property))});
    border.Values.append(
        {QString::fromLatin1(ContinuousCornersValue), Fixed(Literal(!continuousBorderName.isEmpty()))});
    TemplatePart text{QStringLiteral("TextBlock"), {}, {QStringLiteral("tooltipText")}, {}};
    text.Values = {{QStringLiteral("Text"), Bound(QStringLiteral("Content"))},
                   {QStringLiteral("Foreground"), Bound(QStringLiteral("Foreground"))},
                   {QStringLiteral("FontSize"), Bound(QStringLiteral("FontSize"))},
                   {QStringLiteral("TextWrapping"), Fixed(Literal(QStringLiteral("Wrap")))}};
    auto made = std::make_shared<ControlTemplate>();
    made->TargetType = QStringLiteral("ToolTip");
    made->Parts = {std::move(border), std::move(text)};
    return made;
}

ControlTemplatePtr ControlResources::WorkspaceTextBoxTemplate()
{
    TemplatePart frame{QStringLiteral("Border"), QStringLiteral("PART_BorderElement"), {}, {}};
    for (const char* property : {"Background", "BorderBrush", "BorderThickness", "CornerRadius"})
        frame.Values.append({QString::fromLatin1(property), Bound(QString::fromLatin1(property))});
    frame.Values.append({QString::fromLatin1(ContinuousCornersValue), Fixed(Literal(true))});
    TemplatePart watermark{QStringLiteral("TextBlock"), QStringLiteral("PART_Watermark"), {}, {}};
    watermark.Values = {{QStringLiteral("Text"), Bound(QStringLiteral("Watermark"))},
                        {QStringLiteral("Opacity"), Fixed(Literal(0.5))}};
    TemplatePart floating{QStringLiteral("TextBlock"), QStringLiteral("PART_FloatingWatermark"), {}, {}};
    floating.Values = {{QStringLiteral("IsVisible"), Fixed(Literal(false))}};
    auto made = std::make_shared<ControlTemplate>();
    made->TargetType = QStringLiteral("TextBox");
    made->Parts = {std::move(frame), std::move(watermark), std::move(floating)};
    return made;
}

ControlTemplatePtr ControlResources::WorkspaceComboBoxTemplate()
{
    const auto border = [](const char* name, TemplateValue background, TemplateValue borderBrush) {
        TemplatePart part{QStringLiteral("Border"), QString::fromLatin1(name), {}, {}};
        part.Values = {{QStringLiteral("Background"), std::move(background)},
                       {QStringLiteral("BorderBrush"), std::move(borderBrush)},
                       {QStringLiteral("BorderThickness"), Bound(QStringLiteral("BorderThickness"))},
                       {QStringLiteral("CornerRadius"), Bound(QStringLiteral("CornerRadius"))},
                       {QString::fromLatin1(ContinuousCornersValue), Fixed(Literal(true))}};
        return part;
    };
    TemplatePart background =
        border("Background", Bound(QStringLiteral("Background")), Bound(QStringLiteral("BorderBrush")));
    TemplatePart highlight = border("HighlightBackground", Fixed(Transparent()),
                                    Fixed(StyleValue::Resource(QStringLiteral("OztAccentBrush"))));
    highlight.Values.append({QStringLiteral("IsVisible"), Fixed(Literal(false))});
    TemplatePart placeholder{QStringLiteral("TextBlock"), QStringLiteral("PlaceholderTextBlock"), {}, {}};
    placeholder.Values = {{QStringLiteral("Text"), Bound(QStringLiteral("PlaceholderText"))},
                          {QStringLiteral("Foreground"), Bound(QStringLiteral("PlaceholderForeground"))},
                          {QStringLiteral("Margin"), Bound(QStringLiteral("Padding"))}};
    TemplatePart content{QStringLiteral("ContentControl"), QStringLiteral("ContentPresenter"), {}, {}};
    content.Values = {{QStringLiteral("Margin"), Bound(QStringLiteral("Padding"))},
                      {QStringLiteral("Foreground"), Bound(QStringLiteral("Foreground"))}};
    TemplatePart glyph{QStringLiteral("PathIcon"), QStringLiteral("DropDownGlyph"), {}, {}};
    glyph.Values = {
        {QStringLiteral("Width"), Fixed(Literal(12.0))},
        {QStringLiteral("Height"), Fixed(Literal(12.0))},
        {QStringLiteral("Margin"), Fixed(Margins(0, 0, 10, 0))},
        {QStringLiteral("Foreground"), Fixed(StyleValue::Resource(QStringLiteral("OztTextMutedBrush")))},
        {QStringLiteral("Data"),
         Fixed(Literal(QStringLiteral("M1939 486L2029 576L1024 1581L19 576L109 486L1024 1401L1939 486Z")))}};
    TemplatePart popup{QStringLiteral("Popup"), QStringLiteral("PART_Popup"), {}, {}};
    popup.Values = {{QStringLiteral("MaxHeight"), Bound(QStringLiteral("MaxDropDownHeight"))},
                    {QStringLiteral("IsLightDismissEnabled"), Fixed(Literal(true))},
                    {QStringLiteral("WindowManagerAddShadowHint"), Fixed(Literal(false))}};
    TemplatePart popupBorder{QStringLiteral("Border"), QStringLiteral("PopupBorder"), {}, {}};
    popupBorder.Values = {
        {QStringLiteral("Background"), Fixed(StyleValue::Resource(QStringLiteral("OztMenuBackgroundBrush")))},
        {QStringLiteral("BorderBrush"), Fixed(StyleValue::Resource(QStringLiteral("OztMenuBorderBrush")))},
        {QStringLiteral("BorderThickness"), Fixed(Literal(1.0))},
        {QStringLiteral("Padding"), Fixed(Margins(4, 4, 4, 4))},
        {QStringLiteral("CornerRadius"), Fixed(StyleValue::Resource(QStringLiteral("OztRadiusControl")))},
        {QString::fromLatin1(ContinuousCornersValue), Fixed(Literal(true))}};
    auto made = std::make_shared<ControlTemplate>();
    made->TargetType = QStringLiteral("ComboBox");
    made->Parts = {std::move(background), std::move(highlight), std::move(placeholder), std::move(content),
                   std::move(glyph),      std::move(popup),     std::move(popupBorder)};
    made->ContinuousCorners = true;
    return made;
}

ControlTemplatePtr ControlResources::WorkspaceButtonTemplate()
{
    TemplatePart presenter = ContinuousPresenter();
    presenter.Values.append({QStringLiteral("Foreground"), Bound(QStringLiteral("Foreground"))});
    return PresenterTemplate(QStringLiteral("Button"), std::move(presenter));
}

ControlTemplatePtr ControlResources::ThemeTileTemplate()
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    const auto shadow = resolver.ResolveBoxShadows(QStringLiteral("OztWorkspaceCardShadow"), ThemeScope::Workspace);
    const auto fast = resolver.ResolveDuration(QStringLiteral("OztMotionFastDuration"), ThemeScope::Workspace);
    const int fastMs = fast ? static_cast<int>(fast->count()) : 150;
    TemplatePart tile{QStringLiteral("Border"), QStringLiteral("PART_ThemeTile"), {}, {}};
    tile.Values = {
        {QStringLiteral("Background"), Bound(QStringLiteral("Background"))},
        {QStringLiteral("BorderBrush"), Bound(QStringLiteral("BorderBrush"))},
        {QStringLiteral("BorderThickness"), Fixed(Literal(1.0))},
        {QStringLiteral("CornerRadius"), Fixed(StyleValue::Resource(QStringLiteral("OztRadiusControl")))},
        {QStringLiteral("Padding"), Fixed(Margins(10, 10, 10, 10))},
        {QStringLiteral("BoxShadow"), Fixed(Literal(QVariant::fromValue(shadow.value_or(Controls::BoxShadows()))))},
        {QStringLiteral("Transitions"),
         Fixed(Literal(QVariantMap{{QStringLiteral("Background"), fastMs}, {QStringLiteral("BorderBrush"), fastMs}}))},
        {QString::fromLatin1(ContinuousCornersValue), Fixed(Literal(true))}};
    TemplatePart content{QStringLiteral("ContentPresenter"), QStringLiteral("PART_ContentPresenter"), {}, {}};
    content.Values = {{QStringLiteral("Content"), Bound(QStringLiteral("Content"))},
                      {QStringLiteral("HorizontalContentAlignment"), Fixed(Literal(QStringLiteral("Stretch")))},
                      {QStringLiteral("VerticalContentAlignment"), Fixed(Literal(QStringLiteral("Stretch")))}};
    auto made = std::make_shared<ControlTemplate>();
    made->TargetType = QStringLiteral("RadioButton");
    made->Parts = {std::move(tile), std::move(content)};
    return made;
}

ControlTemplatePtr ControlResources::ContinuousPresenterTemplate(const QString& targetType)
{
    return PresenterTemplate(targetType, ContinuousPresenter());
}

} // namespace Ostrane::Themes
