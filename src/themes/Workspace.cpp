#include "themes/Workspace.h"

#include "themes/BoxShadow.h"
#include "themes/ControlResources.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QEasingCurve>
#include <QFont>
#include <QPointF>
#include <QVariantMap>

#include <optional>

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

StyleValue TemplateOf(const ControlTemplatePtr& made)
{
    return StyleValue::Of(QVariant::fromValue(made));
}

// A rule's null transitions: nothing animates.
StyleValue NoTransitions()
{
    return StyleValue::Of(QVariantMap());
}

StyleValue Transitions(QVariantMap durations)
{
    return StyleValue::Of(std::move(durations));
}

StyleValue Translate(double x, double y)
{
    return StyleValue::Of(QPointF(x, y));
}

// A static reference into the workspace resources, resolved once.
StyleValue StaticShadow(const char* key)
{
    const auto shadows = ThemeResolver::Instance().ResolveBoxShadows(QString::fromLatin1(key), ThemeScope::Workspace);
    return StyleValue::Of(QVariant::fromValue(shadows.value_or(Controls::BoxShadows())));
}

int StaticDurationMs(const char* key, int fallback)
{
    const auto duration = ThemeResolver::Instance().ResolveDuration(QString::fromLatin1(key), ThemeScope::Workspace);
    return duration ? static_cast<int>(duration->count()) : fallback;
}

StyleRule Rule(QStringView selector, Setters setters)
{
    return StyleRule::Of(selector, std::move(setters));
}

void AddWeatherPickerCard(QList<StyleRule>& rules)
{
    rules << Rule(u"Border.weatherPickerCard", {{u"Background"_qs, Key("OztCardFillBrush")},
                                                {u"BorderBrush"_qs, Key("OztCardBorderBrush")},
                                                {u"BorderThickness"_qs, Number(1)},
                                                {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                                {u"Padding"_qs, Uniform(24)}});
    rules << Rule(u"Border.weatherPickerCard TextBox, Border.weatherPickerCard ComboBox",
                  {{u"Height"_qs, Automatic()},
                   {u"MinHeight"_qs, Number(38)},
                   {u"FontSize"_qs, Number(13)},
                   {u"Padding"_qs, Margins(10, 6, 10, 6)}});
    rules << Rule(u"Border.weatherPickerCard ComboBox /template/ ContentControl#ContentPresenter",
                  {{u"ClipToBounds"_qs, Flag(true)}});
    rules << Rule(u"Border.weatherPickerCard Button", {{u"Height"_qs, Automatic()},
                                                       {u"MinHeight"_qs, Number(36)},
                                                       {u"FontSize"_qs, Number(13)},
                                                       {u"Padding"_qs, Margins(12, 6, 12, 6)}});
    rules << Rule(u"Border.weatherPickerCard TextBox /template/ TextBlock#PART_Watermark",
                  {{u"Foreground"_qs, Key("OztTextMutedBrush")}, {u"Opacity"_qs, Number(1)}});
    rules << Rule(u"Border.weatherPickerCard ComboBox:disabled /template/ Border#Background",
                  {{u"Background"_qs, Key("OztInputBgBrush")}, {u"BorderBrush"_qs, Key("OztSoftBorderBrush")}});
    rules << Rule(u"Border.weatherPickerCard ComboBox /template/ TextBlock#PlaceholderTextBlock",
                  {{u"Foreground"_qs, Key("OztTextMutedBrush")}});
    rules << Rule(u"Border.weatherPickerCard Button:disabled /template/ ContentPresenter#PART_ContinuousPresenter",
                  {{u"Background"_qs, Key("OztInputBgBrush")},
                   {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                   {u"Foreground"_qs, Key("OztTextMutedBrush")}});
}

void AddSearchResultsAndCards(QList<StyleRule>& rules)
{
    rules << Rule(u"Border.searchResultPanel", {{u"Background"_qs, Key("OztMenuBackgroundBrush")},
                                                {u"BorderBrush"_qs, Key("OztMenuBorderBrush")},
                                                {u"BorderThickness"_qs, Number(1)},
                                                {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                                {u"Padding"_qs, Uniform(5)},
                                                {u"MinWidth"_qs, Number(380)},
                                                {u"MaxWidth"_qs, Number(520)}});
    rules << Rule(u"Border.searchRHeader", {{u"Padding"_qs, Margins(8, 2, 8, 6)}});
    rules << Rule(u"TextBlock.searchRHeaderTitle",
                  {{u"FontSize"_qs, Number(11)}, {u"Foreground"_qs, Key("OztTextTertiaryBrush")}});
    rules << Rule(u"Border.searchResultRow", {{u"Background"_qs, Transparent()},
                                              {u"MinHeight"_qs, Number(38)},
                                              {u"Padding"_qs, Margins(10, 5, 10, 5)},
                                              {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                              {u"Cursor"_qs, Hand()}});
    rules << Rule(u"Border.searchResultRow:pointerover", {{u"Background"_qs, Key("OztRowHoverBgBrush")}});
    rules << Rule(u"Border.searchResultRow.sel", {{u"Background"_qs, Key("OztBadgeBgBrush")}});
    rules << Rule(u"TextBlock.searchRTitle", {{u"FontSize"_qs, Number(12.5)},
                                              {u"FontWeight"_qs, Number(QFont::DemiBold)},
                                              {u"Foreground"_qs, Key("OztTextPrimaryBrush")}});
    rules << Rule(u"TextBlock.searchRDesc",
                  {{u"FontSize"_qs, Number(11.5)}, {u"Foreground"_qs, Key("OztTextTertiaryBrush")}});
    rules << Rule(u"Border.searchRCategory", {{u"Background"_qs, Key("OztCardFillBrush")},
                                              {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                              {u"Padding"_qs, Margins(7, 1.5, 7, 1.5)}});
    rules << Rule(u"TextBlock.searchRCategoryText",
                  {{u"FontSize"_qs, Number(10.5)}, {u"Foreground"_qs, Key("OztTextMutedBrush")}});
    rules << Rule(u"ListBox.searchResults",
                  {{u"Background"_qs, Transparent()}, {u"BorderThickness"_qs, Number(0)}, {u"Padding"_qs, Uniform(0)}});
    rules << Rule(u"ListBox.searchResults ListBoxItem",
                  {{u"Padding"_qs, Uniform(0)},
                   {u"Margin"_qs, Uniform(0)},
                   {u"HorizontalContentAlignment"_qs, Text("Stretch")},
                   {u"Template"_qs, TemplateOf(Workspace::SearchResultItemTemplate())}});
    rules << Rule(u"ListBox.searchResults ListBoxItem:selected /template/ ContentPresenter#PART_ContentPresenter, "
                  u"ListBox.searchResults ListBoxItem:pointerover /template/ ContentPresenter#PART_ContentPresenter",
                  {{u"Background"_qs, Transparent()}, {u"BorderThickness"_qs, Number(0)}});
    rules << Rule(u"Border.card", {{u"Background"_qs, Key("OztCardFillBrush")},
                                   {u"BorderBrush"_qs, Key("OztCardBorderBrush")},
                                   {u"BorderThickness"_qs, Number(1)},
                                   {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                   {u"Padding"_qs, Margins(24, 20, 24, 20)},
                                   {u"BoxShadow"_qs, StaticShadow("OztWorkspaceCardShadow")}});
}

// "X /template/ (both presenters)": the stock presenter and the workspace
// template's continuous one.
QString BothPresenters(QStringView control)
{
    const QString c = control.toString();
    return c + u" /template/ ContentPresenter#PART_ContentPresenter, "_qs + c +
           u" /template/ ContentPresenter#PART_ContinuousPresenter"_qs;
}

QString ContinuousPresenterOf(QStringView control)
{
    return control.toString() + u" /template/ ContentPresenter#PART_ContinuousPresenter"_qs;
}

void AddButtons(QList<StyleRule>& rules)
{
    rules << Rule(u"Button", {{u"CornerRadius"_qs, Key("OztRadiusControl")},
                              {u"Template"_qs, TemplateOf(ControlResources::WorkspaceButtonTemplate())}});
    rules << Rule(u"Button.actionSurface", {{u"Height"_qs, Number(14)},
                                            {u"MinHeight"_qs, Number(14)},
                                            {u"MaxHeight"_qs, Number(14)},
                                            {u"MinWidth"_qs, Number(0)},
                                            {u"Padding"_qs, Margins(6, 0, 6, 0)},
                                            {u"FontSize"_qs, Number(12)},
                                            {u"TextBlock.LineHeight"_qs, Number(12)},
                                            {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                            {u"FontWeight"_qs, Number(QFont::Medium)},
                                            {u"Cursor"_qs, Hand()}});
    const int actionMs = 150;
    rules << Rule(ContinuousPresenterOf(u"Button.actionSurface"),
                  {{u"Background"_qs, Key("OztWorkspaceSelectedBrush")},
                   {u"BorderBrush"_qs, Key("OztBorderBrush")},
                   {u"BorderThickness"_qs, Number(0)},
                   {u"Foreground"_qs, Key("OztWorkspaceBrandTextBrush")},
                   {u"Transitions"_qs, Transitions({{u"Background"_qs, actionMs}, {u"BorderBrush"_qs, actionMs}})}});
    rules << Rule(ContinuousPresenterOf(u"Button.actionSurface:pointerover"),
                  {{u"Background"_qs, Key("OztRowHoverBgBrush")}, {u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(
        ContinuousPresenterOf(u"Button.actionSurface:pressed"),
        {{u"Background"_qs, Key("OztChoiceSelectedPressedBrush")}, {u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(ContinuousPresenterOf(u"Button.actionSurface:focus-visible"),
                  {{u"BorderThickness"_qs, Number(1)}, {u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(ContinuousPresenterOf(u"Button.actionSurface:disabled"), {{u"Opacity"_qs, Number(0.5)}});
    rules << Rule(ContinuousPresenterOf(u"Window.reduceMotion Button.actionSurface"),
                  {{u"Transitions"_qs, NoTransitions()}});
    rules << Rule(ContinuousPresenterOf(u"Button.weatherAction"),
                  {{u"Background"_qs, Key("OztSkyActionFillBrush")},
                   {u"Foreground"_qs, StyleValue::TemplatedParent(u"Foreground"_qs)}});
    rules << Rule(ContinuousPresenterOf(u"Button.weatherAction:pointerover"),
                  {{u"Background"_qs, Key("OztSkyActionHoverBrush")}});
    rules << Rule(ContinuousPresenterOf(u"Button.weatherAction:pressed"),
                  {{u"Background"_qs, Key("OztSkyActionFillBrush")}});
}

void AddFields(QList<StyleRule>& rules)
{
    rules << Rule(u"TextBox, ComboBox, NumericUpDown", {{u"CornerRadius"_qs, Key("OztRadiusControl")}});
    rules << Rule(u"TextBox", {{u"Template"_qs, TemplateOf(ControlResources::WorkspaceTextBoxTemplate())}});
    rules << Rule(u"ComboBox", {{u"Template"_qs, TemplateOf(ControlResources::WorkspaceComboBoxTemplate())}});
}

void AddNavigation(QList<StyleRule>& rules, int fastMs)
{
    rules << Rule(u"Button.primary, Button.secondary", {{u"CornerRadius"_qs, Key("OztRadiusControl")}});
    rules << Rule(u"Button.nav", {{u"MinHeight"_qs, Number(38)},
                                  {u"Margin"_qs, Uniform(0)},
                                  {u"Padding"_qs, Margins(12, 0, 12, 0)},
                                  {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                  {u"FontSize"_qs, Number(13)},
                                  {u"Transitions"_qs, NoTransitions()}});
    rules << Rule(BothPresenters(u"Button.nav"), {{u"Background"_qs, Key("OztWorkspaceSidebarBrush")},
                                                  {u"Transitions"_qs, Transitions({{u"Background"_qs, fastMs}})}});
    rules << Rule(BothPresenters(u"Button.nav:pointerover"),
                  {{u"Background"_qs, Key("OztRowHoverBgBrush")}, {u"Foreground"_qs, Key("OztTextPrimaryBrush")}});
    rules << Rule(BothPresenters(u"Button.nav:pressed"), {{u"Background"_qs, Key("OztNavActiveBrush")}});
    rules << Rule(u"Button.nav.active",
                  {{u"Background"_qs, Key("OztNavActiveBrush")}, {u"Foreground"_qs, Key("OztNavActiveTextBrush")}});
    rules << Rule(BothPresenters(u"Button.nav.active"),
                  {{u"Background"_qs, Key("OztNavActiveBrush")}, {u"Foreground"_qs, Key("OztNavActiveTextBrush")}});
    rules << Rule(u"Button.nav > Grid > Border.navIndicator", {{u"Opacity"_qs, Number(0)}});
    rules << Rule(u"Button.nav.active > Grid > Border.navIndicator", {{u"Opacity"_qs, Number(1)}});
}

void AddIconsAndTexts(QList<StyleRule>& rules)
{
    rules << Rule(u"Path.workspaceIcon", {{u"Width"_qs, Number(16)},
                                          {u"Height"_qs, Number(16)},
                                          {u"Stretch"_qs, Text("Uniform")},
                                          {u"Stroke"_qs, Key("OztTextMutedBrush")},
                                          {u"StrokeThickness"_qs, Number(1.6)},
                                          {u"StrokeLineCap"_qs, StyleValue::Of(static_cast<int>(Qt::RoundCap))},
                                          {u"StrokeJoin"_qs, StyleValue::Of(static_cast<int>(Qt::RoundJoin))},
                                          {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                          {u"IsHitTestVisible"_qs, Flag(false)}});
    rules << Rule(u"TextBlock.pageTitle", {{u"FontSize"_qs, Number(24)},
                                           {u"FontWeight"_qs, Number(QFont::DemiBold)},
                                           {u"LetterSpacing"_qs, Number(-0.5)}});
    rules << Rule(u"TextBlock.pageDescription", {{u"FontSize"_qs, Number(12.5)},
                                                 {u"Foreground"_qs, Key("OztTextSecondaryBrush")},
                                                 {u"TextWrapping"_qs, Text("Wrap")}});
    rules << Rule(u"TextBlock.sectionTitle", {{u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                              {u"FontSize"_qs, Number(13.5)},
                                              {u"FontWeight"_qs, Number(QFont::DemiBold)},
                                              {u"Foreground"_qs, Key("OztCardTitleBrush")}});
    rules << Rule(u"TextBlock.fieldLabel", {{u"FontSize"_qs, Number(13)}, {u"FontWeight"_qs, Number(QFont::Medium)}});
    rules << Rule(u"TextBlock.fieldHint", {{u"LineHeight"_qs, Number(19)}});
}

void AddThemeTiles(QList<StyleRule>& rules)
{
    const int liftMs = 200;
    rules << Rule(u"RadioButton.themeTile",
                  {{u"RenderTransform"_qs, Translate(0, 0)},
                   {u"Transitions"_qs, Transitions({{u"RenderTransform"_qs, liftMs},
                                                    {u"RenderTransform.Easing"_qs, int(QEasingCurve::OutCubic)}})},
                   {u"HorizontalAlignment"_qs, Text("Stretch")},
                   {u"HorizontalContentAlignment"_qs, Text("Stretch")},
                   {u"Cursor"_qs, Hand()},
                   {u"Background"_qs, Key("OztInputBgBrush")},
                   {u"BorderBrush"_qs, Key("OztBorderBrush")},
                   {u"Template"_qs, TemplateOf(ControlResources::ThemeTileTemplate())}});
    rules << Rule(u"RadioButton.themeTile:pointerover", {{u"RenderTransform"_qs, Translate(0, -2)}});
    rules << Rule(
        u"RadioButton.themeTile:pointerover /template/ Border#PART_ThemeTile",
        {{u"BoxShadow"_qs, StaticShadow("OztWorkspaceSidebarShadow")}, {u"Background"_qs, Key("OztRowHoverBgBrush")}});
    rules << Rule(u"RadioButton.themeTile:checked /template/ Border#PART_ThemeTile",
                  {{u"BorderBrush"_qs, Key("OztAccentBrush")}, {u"Background"_qs, Key("OztWorkspaceSelectedBrush")}});
    rules << Rule(
        u"RadioButton.themeTile:focus-visible /template/ Border#PART_ThemeTile",
        {{u"BorderThickness"_qs, Number(2)}, {u"Padding"_qs, Uniform(9)}, {u"BorderBrush"_qs, Key("OztAccentBrush")}});
}

void AddNavigationContentAndMotion(QList<StyleRule>& rules)
{
    rules << Rule(u"Button.nav > Grid > TextBlock", {{u"Foreground"_qs, Key("OztTextSecondaryBrush")}});
    rules << Rule(u"Button.nav.active > Grid > TextBlock", {{u"Foreground"_qs, Key("OztNavActiveTextBrush")}});
    rules << Rule(u"Button.nav.active > Grid > Path", {{u"Stroke"_qs, Key("OztNavActiveTextBrush")}});
    rules << Rule(u"Button.titleBarBtn.closeBtn:pointerover > Path.workspaceIcon",
                  {{u"Stroke"_qs, Key("OztTitleBarCloseTextBrush")}});
    rules << Rule(u"Window.reduceMotion Button.nav", {{u"Transitions"_qs, NoTransitions()}});
    rules << Rule(BothPresenters(u"Window.reduceMotion Button.nav"), {{u"Transitions"_qs, NoTransitions()}});
    rules << Rule(u"Window.reduceMotion RadioButton.themeTile",
                  {{u"Transitions"_qs, NoTransitions()}, {u"RenderTransform"_qs, Translate(0, 0)}});
    rules << Rule(u"Window.reduceMotion RadioButton.themeTile /template/ Border#PART_ThemeTile",
                  {{u"Transitions"_qs, NoTransitions()}});
}

} // namespace

QList<StyleRule> Workspace::Rules()
{
    // Every window includes the same rules: they are built again only when
    // a static resource they took has changed.
    struct Built
    {
        Controls::BoxShadows CardShadow;
        Controls::BoxShadows SidebarShadow;
        int FastMs = 0;
        QList<StyleRule> Rules;
    };
    const auto shadows = [](const char* key) {
        return ThemeResolver::Instance()
            .ResolveBoxShadows(QString::fromLatin1(key), ThemeScope::Workspace)
            .value_or(Controls::BoxShadows());
    };
    Built now{shadows("OztWorkspaceCardShadow"),
              shadows("OztWorkspaceSidebarShadow"),
              StaticDurationMs("OztMotionFastDuration", 150),
              {}};
    static std::optional<Built> built;
    if (built && built->CardShadow == now.CardShadow && built->SidebarShadow == now.SidebarShadow &&
        built->FastMs == now.FastMs)
        return built->Rules;
    AddWeatherPickerCard(now.Rules);
    AddSearchResultsAndCards(now.Rules);
    AddButtons(now.Rules);
    AddFields(now.Rules);
    AddNavigation(now.Rules, now.FastMs);
    AddIconsAndTexts(now.Rules);
    AddThemeTiles(now.Rules);
    AddNavigationContentAndMotion(now.Rules);
    built = std::move(now);
    return built->Rules;
}

void Workspace::IncludeInto(QWidget* element)
{
    ThemeResolver::SetScope(element, ThemeScope::Workspace);
    ThemeStyles::Of(element).Add(Rules());
}

ControlTemplatePtr Workspace::SearchResultItemTemplate()
{
    TemplatePart presenter{u"ContentPresenter"_qs, u"PART_ContentPresenter"_qs, {}, {}};
    presenter.Values = {{u"Background"_qs, TemplateValue::Of(Transparent())},
                        {u"Content"_qs, TemplateValue::Bound(u"Content"_qs)},
                        {u"ContentTemplate"_qs, TemplateValue::Bound(u"ContentTemplate"_qs)},
                        {u"HorizontalContentAlignment"_qs, TemplateValue::Bound(u"HorizontalContentAlignment"_qs)}};
    auto made = std::make_shared<ControlTemplate>();
    made->TargetType = u"ListBoxItem"_qs;
    made->Parts.append(std::move(presenter));
    return made;
}

} // namespace Ostrane::Themes
