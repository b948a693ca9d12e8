#include "themes/ControlStyles.h"

#include "themes/BoxShadow.h"
#include "themes/ControlResources.h"
#include "themes/CornerRadius.h"
#include "themes/MenuGestureConverter.h"
#include "themes/StyleRuleBuilders.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMarginsF>

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

using Setters = QList<QPair<QString, StyleValue>>;

StyleValue Resource(const QString& key)
{
    return StyleValue::Resource(key);
}

StyleRule Selected(QStringView selector, Setters setters)
{
    return StyleRule::Of(selector, std::move(setters));
}

StyleValue Fixed(QRgb argb)
{
    return StyleValue::Of(QBrush(QColor::fromRgba(argb)));
}

const StyleValue& InterfaceFont()
{
    static const StyleValue font = Text("Microsoft YaHei UI");
    return font;
}

// "X /template/ (both presenters)": the presenter of the plain button
// template and that of the continuous toolbar button template, so that one
// state rule serves buttons of either template.
QString BothPresenters(const QString& control)
{
    return control + QStringLiteral(" /template/ ContentPresenter#PART_ContentPresenter, ") + control +
           QStringLiteral(" /template/ ContentPresenter#PART_ContinuousPresenter");
}

StyleRule PresenterRule(const QString& control, Setters setters)
{
    return StyleRule::Of(BothPresenters(control), std::move(setters));
}

void AddWindowAndText(QList<StyleRule>& rules)
{
    rules << Selected(u"Window", {{u"Background"_qs, Resource(u"OztBackgroundBrush"_qs)},
                                  {u"FontFamily"_qs, InterfaceFont()},
                                  {u"FontSize"_qs, Number(14)}});
    rules << Selected(u"TextBlock",
                      {{u"Foreground"_qs, Resource(u"OztTextPrimaryBrush"_qs)}, {u"FontFamily"_qs, InterfaceFont()}});
    rules << Selected(u"TextBlock.secondary", {{u"Foreground"_qs, Resource(u"OztTextSecondaryBrush"_qs)}});
    rules << Selected(u"TextBlock.muted", {{u"Foreground"_qs, Resource(u"OztTextMutedBrush"_qs)}});
}

void AddCardsAndLists(QList<StyleRule>& rules)
{
    const Controls::BoxShadows cardShadow{{0, 2, 12, 0, QColor::fromRgba(0x08000000)}};
    rules << Selected(u"Border.card", {{u"Background"_qs, Resource(u"OztCardFillBrush"_qs)},
                                       {u"BorderBrush"_qs, Resource(u"OztSoftBorderBrush"_qs)},
                                       {u"BorderThickness"_qs, Number(1)},
                                       {u"CornerRadius"_qs, Radius(10)},
                                       {u"Padding"_qs, Margins(24, 20, 24, 20)},
                                       {u"BoxShadow"_qs, StyleValue::Of(QVariant::fromValue(cardShadow))},
                                       {u"ClipToBounds"_qs, StyleValue::Of(false)}});
    rules << Selected(u"Border.softDivider", {{u"Background"_qs, Resource(u"OztSoftBorderBrush"_qs)},
                                              {u"Height"_qs, Number(1)},
                                              {u"Margin"_qs, Margins(0, 2, 0, 2)}});
    rules << Selected(u"ListBox.oztList", {{u"Background"_qs, Transparent()},
                                           {u"BorderThickness"_qs, Number(0)},
                                           {u"Padding"_qs, Margins(12, 8, 12, 8)}});
    rules << Selected(u"ListBox.oztList ListBoxItem", {{u"Padding"_qs, Margins(8, 5, 8, 5)},
                                                       {u"Margin"_qs, Margins(0, 0, 0, 3)},
                                                       {u"Background"_qs, Transparent()},
                                                       {u"CornerRadius"_qs, Radius(6)}});
    rules << Selected(u"ListBox.oztList ListBoxItem:pointerover /template/ ContentPresenter#PART_ContentPresenter",
                      {{u"Background"_qs, Resource(u"OztRowHoverBgBrush"_qs)}});
    rules << Selected(u"ListBox.oztList ListBoxItem:selected /template/ ContentPresenter#PART_ContentPresenter",
                      {{u"Background"_qs, Resource(u"OztSubtleBrush"_qs)}});
}

// The family of dialog buttons: base, primary, select toggle, secondary,
// link, danger, ghost and the preset mention rows.
void AddDialogButtons(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter), left = Alignment(Qt::AlignLeft);
    const StyleValue white = Fixed(0xFFFFFFFF);
    rules << Selected(u"Button", {{u"FontFamily"_qs, InterfaceFont()},
                                  {u"FontSize"_qs, Number(13.5)},
                                  {u"FontWeight"_qs, Number(QFont::Normal)},
                                  {u"Foreground"_qs, Resource(u"OztTextPrimaryBrush"_qs)},
                                  {u"Background"_qs, Transparent()},
                                  {u"BorderBrush"_qs, Resource(u"OztBorderBrush"_qs)},
                                  {u"BorderThickness"_qs, Number(1)},
                                  {u"CornerRadius"_qs, Radius(6)},
                                  {u"Padding"_qs, Margins(14, 0, 14, 0)},
                                  {u"Height"_qs, Number(32)},
                                  {u"MinHeight"_qs, Number(32)},
                                  {u"HorizontalContentAlignment"_qs, centred},
                                  {u"VerticalContentAlignment"_qs, centred}});
    rules << PresenterRule(u"Button:pointerover"_qs, {{u"Background"_qs, Resource(u"OztButtonHoverBrush"_qs)}});
    rules << PresenterRule(u"Button:pressed"_qs, {{u"Background"_qs, Resource(u"OztButtonPressedBrush"_qs)}});

    rules << Selected(u"Button.primary", {{u"Background"_qs, Fixed(0xFF797EFE)},
                                          {u"Foreground"_qs, white},
                                          {u"FontSize"_qs, Number(13.5)},
                                          {u"FontWeight"_qs, Number(QFont::Normal)},
                                          {u"CornerRadius"_qs, Radius(6)},
                                          {u"Height"_qs, Number(32)},
                                          {u"MinHeight"_qs, Number(32)},
                                          {u"MaxHeight"_qs, Number(32)},
                                          {u"MinWidth"_qs, Number(72)},
                                          {u"Padding"_qs, Margins(14, 0, 14, 0)},
                                          {u"HorizontalContentAlignment"_qs, centred},
                                          {u"VerticalContentAlignment"_qs, centred},
                                          {u"VerticalAlignment"_qs, centred},
                                          {u"BorderThickness"_qs, Number(0)}});
    rules << PresenterRule(
        u"Button.primary"_qs,
        {{u"Background"_qs, Fixed(0xFF797EFE)}, {u"Foreground"_qs, white}, {u"BorderBrush"_qs, Transparent()}});
    rules << PresenterRule(u"Button.primary:pointerover"_qs,
                           {{u"Background"_qs, Fixed(0xFF8E93FF)}, {u"Foreground"_qs, white}});
    rules << PresenterRule(u"Button.primary:pressed"_qs,
                           {{u"Background"_qs, Fixed(0xFF6267E6)}, {u"Foreground"_qs, white}});

    rules << Selected(u"ToggleButton.selectBtn",
                      {{u"FontFamily"_qs, InterfaceFont()},
                       {u"FontSize"_qs, Number(13.5)},
                       {u"FontWeight"_qs, Number(QFont::Normal)},
                       {u"Foreground"_qs, Resource(u"OztChoiceMutedBrush"_qs)},
                       {u"Background"_qs, Resource(u"OztChoiceTrackBrush"_qs)},
                       {u"BorderBrush"_qs, Resource(u"OztChoiceTrackBorderBrush"_qs)},
                       {u"BorderThickness"_qs, Number(1)},
                       {u"CornerRadius"_qs, Resource(u"OztRadiusControl"_qs)},
                       {u"Padding"_qs, Margins(14, 0, 14, 0)},
                       {u"Height"_qs, Number(32)},
                       {u"MinHeight"_qs, Number(32)},
                       {u"MaxHeight"_qs, Number(32)},
                       {u"HorizontalContentAlignment"_qs, centred},
                       {u"VerticalContentAlignment"_qs, centred},
                       {u"VerticalAlignment"_qs, centred},
                       {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)},
                       {u"Template"_qs, ControlResources::Static(u"OztContinuousChoiceTemplate"_qs)}});
    rules << PresenterRule(u"ToggleButton.selectBtn"_qs, {{u"Foreground"_qs, Resource(u"OztChoiceMutedBrush"_qs)}});
    rules << Selected(u"ToggleButton.selectBtn:checked",
                      {{u"Background"_qs, Resource(u"OztChoiceSelectedBrush"_qs)},
                       {u"Foreground"_qs, Resource(u"OztChoiceTextBrush"_qs)},
                       {u"BorderBrush"_qs, Resource(u"OztChoiceSelectedBorderBrush"_qs)},
                       {u"FontWeight"_qs, Number(QFont::DemiBold)}});
    rules << PresenterRule(u"ToggleButton.selectBtn:checked"_qs,
                           {{u"Foreground"_qs, Resource(u"OztChoiceTextBrush"_qs)}});
    rules << Selected(u"ToggleButton.selectBtn:checked Path.oztIcon",
                      {{u"Fill"_qs, Resource(u"OztChoiceAccentBrush"_qs)}});

    rules << Selected(u"Button.secondary", {{u"Background"_qs, Transparent()},
                                            {u"Foreground"_qs, Resource(u"OztTextPrimaryBrush"_qs)},
                                            {u"FontSize"_qs, Number(13.5)},
                                            {u"FontWeight"_qs, Number(QFont::Normal)},
                                            {u"BorderBrush"_qs, Resource(u"OztBorderBrush"_qs)},
                                            {u"BorderThickness"_qs, Number(1)},
                                            {u"CornerRadius"_qs, Radius(6)},
                                            {u"Height"_qs, Number(32)},
                                            {u"MinHeight"_qs, Number(32)},
                                            {u"MaxHeight"_qs, Number(32)},
                                            {u"MinWidth"_qs, Number(72)},
                                            {u"Padding"_qs, Margins(14, 0, 14, 0)},
                                            {u"HorizontalContentAlignment"_qs, centred},
                                            {u"VerticalContentAlignment"_qs, centred},
                                            {u"VerticalAlignment"_qs, centred}});
    rules << PresenterRule(u"Button.secondary"_qs, {{u"Background"_qs, Transparent()},
                                                    {u"Foreground"_qs, Resource(u"OztTextPrimaryBrush"_qs)},
                                                    {u"BorderBrush"_qs, Resource(u"OztBorderBrush"_qs)},
                                                    {u"BorderThickness"_qs, Number(1)}});
    rules << PresenterRule(u"Button.secondary:pointerover"_qs,
                           {{u"Background"_qs, Resource(u"OztButtonHoverBrush"_qs)}});

    rules << Selected(u"Button.link", {{u"Background"_qs, Transparent()},
                                       {u"Foreground"_qs, Resource(u"OztCardTitleBrush"_qs)},
                                       {u"FontSize"_qs, Number(13.5)},
                                       {u"Padding"_qs, Number(0)},
                                       {u"Margin"_qs, Number(0)},
                                       {u"MinHeight"_qs, Number(0)},
                                       {u"BorderThickness"_qs, Number(0)},
                                       {u"VerticalAlignment"_qs, centred},
                                       {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)}});
    rules << PresenterRule(u"Button.link"_qs, {{u"Background"_qs, Transparent()}, {u"BorderBrush"_qs, Transparent()}});
    rules << PresenterRule(u"Button.link:pointerover"_qs, {{u"Background"_qs, Transparent()},
                                                           {u"Foreground"_qs, Resource(u"OztCardTitleBrush"_qs)},
                                                           {u"TextBlock.TextDecorations"_qs, Text("Underline")}});

    rules << Selected(u"Button.danger", {{u"Background"_qs, Resource(u"OztDangerBgBrush"_qs)},
                                         {u"BorderBrush"_qs, Resource(u"OztDangerBrush"_qs)},
                                         {u"Foreground"_qs, Resource(u"OztDangerBrush"_qs)},
                                         {u"FontSize"_qs, Number(13.5)},
                                         {u"FontWeight"_qs, Number(QFont::Normal)},
                                         {u"CornerRadius"_qs, Radius(6)},
                                         {u"MinHeight"_qs, Number(32)}});
    rules << PresenterRule(u"Button.danger:pointerover"_qs, {{u"Background"_qs, Resource(u"OztDangerBrush"_qs)},
                                                             {u"BorderBrush"_qs, Resource(u"OztDangerBrush"_qs)},
                                                             {u"Foreground"_qs, white}});
    rules << Selected(u"Button.danger.ghost", {{u"Background"_qs, Transparent()}});
    rules << PresenterRule(u"Button.danger.ghost:pointerover"_qs, {{u"Background"_qs, Resource(u"OztDangerBgBrush"_qs)},
                                                                   {u"BorderBrush"_qs, Resource(u"OztDangerBrush"_qs)},
                                                                   {u"Foreground"_qs, Resource(u"OztDangerBrush"_qs)}});

    rules << Selected(u"Button.aiPresetMentionItem", {{u"Background"_qs, Transparent()},
                                                      {u"BorderThickness"_qs, Number(0)},
                                                      {u"CornerRadius"_qs, Radius(6)},
                                                      {u"Padding"_qs, Margins(10, 6, 10, 6)},
                                                      // Two lines: no fixed height, at least 46.
                                                      {u"Height"_qs, StyleValue::Of(QVariant())},
                                                      {u"MinHeight"_qs, Number(46)},
                                                      {u"HorizontalContentAlignment"_qs, left},
                                                      {u"VerticalContentAlignment"_qs, centred},
                                                      {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)}});
    rules << PresenterRule(
        u"Button.aiPresetMentionItem"_qs,
        {{u"Background"_qs, Transparent()}, {u"CornerRadius"_qs, Radius(6)}, {u"TextAlignment"_qs, left}});
    rules << PresenterRule(u"Button.aiPresetMentionItem:pointerover"_qs,
                           {{u"Background"_qs, Resource(u"OztSubtleBrush"_qs)}});
    rules << PresenterRule(u"Button.aiPresetMentionItem.hl"_qs, {{u"Background"_qs, Resource(u"OztSubtleBrush"_qs)}});
}

void AddNavigationAndCaptionButtons(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    const StyleValue backgroundTransition = StyleValue::Of(QVariantMap{{u"Background"_qs, 100}});
    rules << Selected(u"Button.nav", {{u"Padding"_qs, Margins(14, 8, 14, 8)},
                                      {u"MinHeight"_qs, Number(36)},
                                      {u"Margin"_qs, Margins(0, 1, 0, 1)},
                                      {u"HorizontalContentAlignment"_qs, Alignment(Qt::AlignLeft)},
                                      {u"VerticalContentAlignment"_qs, centred},
                                      {u"Background"_qs, Transparent()},
                                      {u"BorderBrush"_qs, Transparent()},
                                      {u"BorderThickness"_qs, Number(0)},
                                      {u"CornerRadius"_qs, Radius(6)},
                                      {u"FontSize"_qs, Number(13.5)},
                                      {u"FontWeight"_qs, Number(QFont::Medium)},
                                      {u"Foreground"_qs, Resource(u"OztTextSecondaryBrush"_qs)},
                                      {u"Transitions"_qs, backgroundTransition}});
    rules << PresenterRule(u"Button.nav:pointerover"_qs, {{u"Background"_qs, Resource(u"OztButtonHoverBrush"_qs)},
                                                          {u"Foreground"_qs, Resource(u"OztTextPrimaryBrush"_qs)}});
    rules << Selected(u"Button.nav.active", {{u"Background"_qs, Resource(u"OztNavActiveBrush"_qs)},
                                             {u"BorderBrush"_qs, Transparent()},
                                             {u"BorderThickness"_qs, Number(0)},
                                             {u"Foreground"_qs, Resource(u"OztNavActiveTextBrush"_qs)},
                                             {u"FontWeight"_qs, Number(QFont::DemiBold)}});
    rules << PresenterRule(u"Button.nav.active"_qs, {{u"Background"_qs, Resource(u"OztNavActiveBrush"_qs)},
                                                     {u"BorderBrush"_qs, Transparent()},
                                                     {u"Foreground"_qs, Resource(u"OztNavActiveTextBrush"_qs)}});

    rules << Selected(u"Button.titleIcon", {{u"Width"_qs, Number(36)},
                                            {u"Height"_qs, Number(32)},
                                            {u"MinWidth"_qs, Number(36)},
                                            {u"MinHeight"_qs, Number(32)},
                                            {u"Padding"_qs, Number(0)},
                                            {u"Background"_qs, Transparent()},
                                            {u"Foreground"_qs, Resource(u"OztTextMutedBrush"_qs)},
                                            {u"BorderBrush"_qs, Transparent()},
                                            {u"BorderThickness"_qs, Number(0)},
                                            {u"CornerRadius"_qs, Radius(6)},
                                            {u"HorizontalContentAlignment"_qs, centred},
                                            {u"VerticalContentAlignment"_qs, centred},
                                            {u"FontSize"_qs, Number(13)}});
    rules << PresenterRule(u"Button.titleIcon:pointerover"_qs,
                           {{u"Background"_qs, Resource(u"OztButtonHoverBrush"_qs)},
                            {u"Foreground"_qs, Resource(u"OztTextPrimaryBrush"_qs)}});
    rules << Selected(u"Button.titleIcon.titleBarBtn", {{u"Width"_qs, Number(44)},
                                                        {u"Height"_qs, Number(36)},
                                                        {u"MinWidth"_qs, Number(44)},
                                                        {u"MinHeight"_qs, Number(36)},
                                                        {u"CornerRadius"_qs, Radius(0)},
                                                        {u"VerticalAlignment"_qs, Text("Stretch")}});
    rules << PresenterRule(u"Button.titleIcon.titleBarBtn.closeBtn:pointerover"_qs,
                           {{u"Background"_qs, Resource(u"OztTitleBarCloseBrush"_qs)},
                            {u"TextBlock.Foreground"_qs, Resource(u"OztTitleBarCloseTextBrush"_qs)}});
    rules << PresenterRule(u"Button.titleIcon.titleBarBtn.closeBtn:pressed"_qs,
                           {{u"Background"_qs, Resource(u"OztTitleBarClosePressedBrush"_qs)},
                            {u"TextBlock.Foreground"_qs, Resource(u"OztTitleBarCloseTextBrush"_qs)}});
}

// Resting looks of the tool buttons; the bars add their shapes and state
// looks on top.

// The same setters for the control and for its presenters.
void ControlAndPresenters(QList<StyleRule>& rules, const QString& control, const Setters& setters)
{
    rules << Selected(control, setters);
    rules << PresenterRule(control, setters);
}

Setters ActiveToolLook()
{
    return {{u"Background"_qs, Key("OztButtonPressedBrush")},
            {u"BorderBrush"_qs, Key("OztAccentBrush")},
            {u"BorderThickness"_qs, Number(2)}};
}

Setters PrimaryToolLook()
{
    return {{u"Background"_qs, Key("OztSegmentedCheckedBgBrush")},
            {u"Foreground"_qs, Key("OztSegmentedCheckedTextBrush")},
            {u"BorderBrush"_qs, Key("OztSegmentedCheckedBgBrush")},
            {u"BorderThickness"_qs, Number(0)}};
}

// Tool buttons: resting, outlined, active, primary and disabled looks. The
// active look repeats on the presenters for every pointer state, so the
// current tool keeps its colours under the pointer.
void AddToolButtons(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter), vcentred = Alignment(Qt::AlignVCenter);
    const StyleValue hand = Cursor(Qt::PointingHandCursor);
    rules << Selected(u"Button.tool", {{u"Focusable"_qs, Flag(false)},
                                       {u"Background"_qs, Transparent()},
                                       {u"BorderBrush"_qs, Transparent()},
                                       {u"BorderThickness"_qs, Number(0)},
                                       {u"CornerRadius"_qs, Radius(6)},
                                       {u"Padding"_qs, Margins(8, 4, 8, 4)},
                                       {u"Margin"_qs, Margins(4, 0, 4, 0)},
                                       {u"Height"_qs, Number(28)},
                                       {u"MinHeight"_qs, Number(28)},
                                       {u"FontSize"_qs, Number(12)},
                                       {u"Foreground"_qs, Key("OztTextPrimaryBrush")},
                                       {u"Cursor"_qs, hand},
                                       {u"VerticalAlignment"_qs, vcentred},
                                       {u"HorizontalContentAlignment"_qs, centred},
                                       {u"VerticalContentAlignment"_qs, centred}});
    rules << Selected(u"Button.toolIcon", {{u"Focusable"_qs, Flag(false)},
                                           {u"Width"_qs, Number(28)},
                                           {u"Height"_qs, Number(28)},
                                           {u"MinWidth"_qs, Number(28)},
                                           {u"MinHeight"_qs, Number(28)},
                                           {u"Padding"_qs, Number(0)},
                                           {u"Margin"_qs, Margins(4, 0, 4, 0)},
                                           {u"Background"_qs, Transparent()},
                                           {u"BorderBrush"_qs, Transparent()},
                                           {u"BorderThickness"_qs, Number(0)},
                                           {u"CornerRadius"_qs, Radius(6)},
                                           {u"Foreground"_qs, Key("OztIconBrush")},
                                           {u"Cursor"_qs, hand},
                                           {u"VerticalAlignment"_qs, vcentred},
                                           {u"HorizontalContentAlignment"_qs, centred},
                                           {u"VerticalContentAlignment"_qs, centred}});
    const Setters outlined{{u"BorderBrush"_qs, Key("OztBorderBrush")}, {u"BorderThickness"_qs, Number(1)}};
    ControlAndPresenters(rules, u"Button.toolIcon.outlined"_qs, outlined);
    ControlAndPresenters(rules, u"Button.tool.outlined"_qs, outlined);
    ControlAndPresenters(rules, u"Button.toolIcon.active"_qs, ActiveToolLook());
    rules << PresenterRule(u"Button.toolIcon.active:pointerover"_qs, ActiveToolLook());
    rules << PresenterRule(u"Button.toolIcon.active:pressed"_qs, ActiveToolLook());
    rules << Selected(u"Button.toolIcon.primary", PrimaryToolLook());
    rules << PresenterRule(u"Button.toolIcon.primary:pointerover"_qs, {{u"Background"_qs, Fixed(0xFF8E93FF)}});
    rules << PresenterRule(u"Button.toolIcon.primary:pressed"_qs, {{u"Background"_qs, Fixed(0xFF6267E6)}});
    rules << Selected(u"Button.toolIcon:disabled",
                      {{u"Opacity"_qs, Number(0.35)}, {u"Cursor"_qs, Cursor(Qt::ArrowCursor)}});
    rules << PresenterRule(u"Button.toolIcon:disabled"_qs, {{u"Background"_qs, Transparent()}});
}

void AddCounterCells(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    rules << Selected(u"Button.counterCell", {{u"Width"_qs, Number(28)},
                                              {u"Height"_qs, Number(28)},
                                              {u"MinWidth"_qs, Number(28)},
                                              {u"MinHeight"_qs, Number(28)},
                                              {u"Margin"_qs, Margins(4, 0, 4, 0)},
                                              {u"Padding"_qs, Number(0)},
                                              {u"CornerRadius"_qs, Radius(6)},
                                              {u"Background"_qs, Key("OztPreviewStageBrush")},
                                              {u"BorderThickness"_qs, Number(2)},
                                              {u"BorderBrush"_qs, Transparent()},
                                              {u"Focusable"_qs, Flag(false)},
                                              {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)},
                                              {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                              {u"HorizontalContentAlignment"_qs, centred},
                                              {u"VerticalContentAlignment"_qs, centred}});
    rules << PresenterRule(u"Button.counterCell:pointerover"_qs,
                           {{u"Background"_qs, Key("OztPreviewStageHoverBrush")}});
    rules << PresenterRule(u"Button.counterCell:pressed"_qs, {{u"Background"_qs, Key("OztPreviewStageHoverBrush")}});
    rules << Selected(u"Button.counterCell.on", {{u"BorderBrush"_qs, Key("OztAccentBrush")}});
}

void AddToolbarDividersAndGroups(QList<StyleRule>& rules)
{
    rules << Selected(u"Border.tbDivider", {{u"Background"_qs, Key("OztSeparatorBrush")}});
    rules << Selected(u"Button.toolbarGroupedTool",
                      {{u"Template"_qs, ControlResources::Static(u"OztToolbarButtonTemplate"_qs)},
                       {u"CornerRadius"_qs, Key("OztRadiusToolButton")}});
    rules << Selected(u"Button.toolIcon.tbGroupHead", {{u"Margin"_qs, Margins(4, 0, 0, 0)}});
    rules << Selected(u"Button.toolIcon.tbGroupChevron",
                      {{u"Width"_qs, Number(12)}, {u"MinWidth"_qs, Number(0)}, {u"Margin"_qs, Margins(2, 0, 4, 0)}});
    rules << Selected(u"Button.toolIcon.tbGroupChevron.opened", {{u"Background"_qs, Key("OztButtonPressedBrush")}});
}

void AddIcons(QList<StyleRule>& rules)
{
    rules << Selected(u"Path.icon", {{u"Stroke"_qs, Key("OztIconBrush")},
                                     {u"StrokeThickness"_qs, Number(1.8)},
                                     {u"StrokeLineCap"_qs, StyleValue::Of(static_cast<int>(Qt::RoundCap))},
                                     {u"StrokeJoin"_qs, StyleValue::Of(static_cast<int>(Qt::RoundJoin))},
                                     {u"Fill"_qs, Transparent()},
                                     {u"Stretch"_qs, Text("Uniform")},
                                     {u"Width"_qs, Number(16)},
                                     {u"Height"_qs, Number(16)},
                                     {u"HorizontalAlignment"_qs, Alignment(Qt::AlignHCenter)},
                                     {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    rules << Selected(u"Path.iconFill", {{u"Fill"_qs, Key("OztIconBrush")}, {u"StrokeThickness"_qs, Number(0)}});
    rules << Selected(u"Button.toolIcon.primary Path.icon", {{u"Stroke"_qs, Key("OztSegmentedCheckedTextBrush")}});
    rules << Selected(u"Button.tool.primary Path.icon", {{u"Stroke"_qs, Key("OztSegmentedCheckedTextBrush")}});
}

void AddSwatch(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    rules << Selected(u"Button.swatch", {{u"Focusable"_qs, Flag(false)},
                                         {u"Width"_qs, Number(20)},
                                         {u"Height"_qs, Number(24)},
                                         {u"MinWidth"_qs, Number(20)},
                                         {u"MinHeight"_qs, Number(24)},
                                         {u"Padding"_qs, Number(0)},
                                         {u"Margin"_qs, Margins(1, 0, 1, 0)},
                                         {u"Background"_qs, Transparent()},
                                         {u"BorderBrush"_qs, Transparent()},
                                         {u"BorderThickness"_qs, Number(0)},
                                         {u"CornerRadius"_qs, Radius(6)},
                                         {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)},
                                         {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                         {u"HorizontalContentAlignment"_qs, centred},
                                         {u"VerticalContentAlignment"_qs, centred}});
}

void AddToolOptionHostAndValueBox(QList<StyleRule>& rules)
{
    rules << Selected(u"Border.toolOptionHost", {{u"BorderBrush"_qs, Key("OztBorderBrush")},
                                                 {u"BorderThickness"_qs, Number(1)},
                                                 {u"CornerRadius"_qs, Radius(6)},
                                                 {u"Height"_qs, Number(28)},
                                                 {u"Padding"_qs, Margins(8, 0, 8, 0)},
                                                 {u"Background"_qs, Transparent()}});
    rules << Selected(u"TextBox.toolVal", {{u"Background"_qs, Transparent()},
                                           {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                           {u"BorderThickness"_qs, Number(1)},
                                           {u"CornerRadius"_qs, Radius(6)},
                                           {u"Padding"_qs, Margins(2, 0, 2, 0)},
                                           {u"MinHeight"_qs, Number(0)},
                                           {u"Height"_qs, Number(28)},
                                           {u"FontSize"_qs, Number(12)},
                                           {u"FontWeight"_qs, Number(QFont::DemiBold)},
                                           {u"Foreground"_qs, Key("OztTextPrimaryBrush")},
                                           {u"CaretBrush"_qs, Key("OztAccentBrush")},
                                           {u"TextAlignment"_qs, Alignment(Qt::AlignHCenter)},
                                           {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                           {u"VerticalContentAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    const auto frame = [](const char* border) {
        return Setters{
            {u"Background"_qs, Transparent()}, {u"BorderBrush"_qs, Key(border)}, {u"BorderThickness"_qs, Number(1)}};
    };
    rules << Selected(u"TextBox.toolVal:pointerover /template/ Border#PART_BorderElement", frame("OztBorderBrush"));
    rules << Selected(u"TextBox.toolVal:focus /template/ Border#PART_BorderElement", frame("OztAccentBrush"));
    rules << Selected(u"TextBox.toolVal:focus:pointerover /template/ Border#PART_BorderElement",
                      frame("OztAccentBrush"));
}

void AddTextPopupPanelAndPills(QList<StyleRule>& rules)
{
    const StyleValue vcentred = Alignment(Qt::AlignVCenter);
    rules << Selected(u"Border.textPopupPanel", {{u"Background"_qs, Key("OztPanelBrush")},
                                                 {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                                 {u"BorderThickness"_qs, Number(1)},
                                                 {u"CornerRadius"_qs, Radius(8)},
                                                 {u"Padding"_qs, Margins(8, 7, 8, 7)}});
    rules << Selected(u"Border.notifyPill", {{u"Background"_qs, Key("OztControlBarOuterBrush")},
                                             {u"CornerRadius"_qs, Radius(14)},
                                             {u"Padding"_qs, Number(1)},
                                             {u"BoxShadow"_qs, Key("OztShadowOverlay")}});
    rules << Selected(u"Border.notifyPillPlate", {{u"Background"_qs, Key("OztPanelBrush")},
                                                  {u"CornerRadius"_qs, Radius(13)},
                                                  {u"Padding"_qs, Margins(12, 4, 12, 4)},
                                                  {u"MinHeight"_qs, Number(26)}});
    rules << Selected(u"Border.notifyPillPlate TextBlock", {{u"Foreground"_qs, Key("OztTextPrimaryBrush")},
                                                            {u"FontSize"_qs, Number(12)},
                                                            {u"VerticalAlignment"_qs, vcentred}});
    rules << Selected(u"Border.darkPill", {{u"Background"_qs, Key("OztDarkPillBgBrush")},
                                           {u"BorderBrush"_qs, Key("OztDarkPillBorderBrush")},
                                           {u"BorderThickness"_qs, Number(1)},
                                           {u"CornerRadius"_qs, Radius(8)},
                                           {u"Padding"_qs, Margins(8, 3, 8, 3)},
                                           {u"MinHeight"_qs, Number(30)}});
    rules << Selected(u"Border.darkPill TextBlock.darkPillValue", {{u"Foreground"_qs, Key("OztDarkPillFgBrush")},
                                                                   {u"FontSize"_qs, Number(12)},
                                                                   {u"FontWeight"_qs, Number(QFont::DemiBold)},
                                                                   {u"VerticalAlignment"_qs, vcentred}});
    rules << Selected(u"Border.darkPill TextBlock.darkPillLabel", {{u"Foreground"_qs, Key("OztDarkPillLabelBrush")},
                                                                   {u"FontSize"_qs, Number(12)},
                                                                   {u"VerticalAlignment"_qs, vcentred}});
}

void AddTextSegments(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    rules << Selected(u"Border.segmentedHost", {{u"Background"_qs, Transparent()},
                                                {u"BorderBrush"_qs, Transparent()},
                                                {u"BorderThickness"_qs, Number(0)},
                                                {u"Padding"_qs, Number(0)},
                                                {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    rules << Selected(u"Button.textSegment",
                      {{u"Focusable"_qs, Flag(false)},
                       {u"MinWidth"_qs, Number(44)},
                       {u"MinHeight"_qs, Number(24)},
                       {u"Height"_qs, Number(24)},
                       {u"Padding"_qs, Margins(7, 0, 7, 0)},
                       {u"Margin"_qs, Margins(2, 0, 2, 0)},
                       {u"FontSize"_qs, Number(12)},
                       {u"FontWeight"_qs, Number(QFont::Normal)},
                       {u"Foreground"_qs, Key("OztChoiceMutedBrush")},
                       {u"HorizontalAlignment"_qs, Alignment(Qt::AlignHCenter)},
                       {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                       {u"HorizontalContentAlignment"_qs, centred},
                       {u"VerticalContentAlignment"_qs, centred},
                       {u"Background"_qs, Key("OztChoiceTrackBrush")},
                       {u"BorderBrush"_qs, Key("OztChoiceTrackBorderBrush")},
                       {u"BorderThickness"_qs, Number(1)},
                       {u"CornerRadius"_qs, Key("OztRadiusControl")},
                       {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)},
                       {u"Template"_qs, ControlResources::Static(u"OztContinuousChoiceTemplate"_qs)}});
    rules << Selected(u"Button.textSegment.active", {{u"FontWeight"_qs, Number(QFont::DemiBold)},
                                                     {u"Background"_qs, Key("OztChoiceSelectedBrush")},
                                                     {u"BorderBrush"_qs, Key("OztChoiceSelectedBorderBrush")},
                                                     {u"BorderThickness"_qs, Number(1)},
                                                     {u"Foreground"_qs, Key("OztChoiceTextBrush")}});
}

void AddCompactSliderAndDimming(QList<StyleRule>& rules)
{
    rules << Selected(
        u"Slider.compactSlider",
        {{u"Height"_qs, Number(28)},
         {u"MinHeight"_qs, Number(28)},
         {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
         {u"Margin"_qs, Number(0)},
         {u"Background"_qs, Transparent()},
         {u"SliderTrackTapBehavior.MoveToPoint"_qs, Flag(true)},
         {u"BorderBrush"_qs, Key("OztBorderBrush")},
         {u"BorderThickness"_qs, Number(0)},
         {u"Focusable"_qs, Flag(false)},
         {u"Template"_qs, StyleValue::Of(QVariant::fromValue(ControlResources::CompactSliderTemplate()))}});
    rules << Selected(u"Grid.dimWhenDisabled:disabled", {{u"Opacity"_qs, Number(0.35)}});
}

void AddToolCheckBoxAndOverlayPill(QList<StyleRule>& rules)
{
    rules << Selected(
        u"CheckBox.toolCheck",
        {{u"Focusable"_qs, Flag(false)},
         {u"MinHeight"_qs, Number(20)},
         {u"Padding"_qs, Margins(8, 0, 0, 0)},
         {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
         {u"VerticalContentAlignment"_qs, Alignment(Qt::AlignVCenter)},
         {u"FontSize"_qs, Number(12)},
         {u"Foreground"_qs, Key("OztTextPrimaryBrush")},
         {u"Background"_qs, Transparent()},
         {u"BorderBrush"_qs, Key("OztBorderBrush")},
         {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)},
         {u"Template"_qs, StyleValue::Of(QVariant::fromValue(ControlResources::ToolCheckBoxTemplate()))}});
    rules << Selected(u"CheckBox.toolCheck /template/ Path#checkMark", {{u"IsVisible"_qs, Flag(false)}});
    rules << Selected(u"CheckBox.toolCheck:checked /template/ Path#checkMark", {{u"IsVisible"_qs, Flag(true)}});
    rules << Selected(u"CheckBox.toolCheck:pointerover", {{u"BorderBrush"_qs, Key("OztTextMutedBrush")}});
    rules << Selected(u"CheckBox.toolCheck:checked", {{u"Background"_qs, Key("OztSegmentedCheckedBgBrush")},
                                                      {u"BorderBrush"_qs, Key("OztSegmentedCheckedBgBrush")}});
    rules << Selected(u"CheckBox.toolCheck:checked:pointerover",
                      {{u"Background"_qs, Fixed(0xFF8E93FF)}, {u"BorderBrush"_qs, Fixed(0xFF8E93FF)}});
    rules << Selected(u"CheckBox.toolCheck:disabled",
                      {{u"Opacity"_qs, Number(0.4)}, {u"Cursor"_qs, Cursor(Qt::ArrowCursor)}});
    rules << Selected(u"CheckBox.overlayPill",
                      {{u"Foreground"_qs, Fixed(0xFFFFFFFF)}, {u"BorderBrush"_qs, Fixed(0x73FFFFFF)}});
    rules << Selected(u"CheckBox.overlayPill TextBlock", {{u"Foreground"_qs, Fixed(0xFFFFFFFF)}});
    rules << Selected(u"CheckBox.overlayPill:pointerover", {{u"BorderBrush"_qs, Fixed(0xA6FFFFFF)}});
    rules << Selected(u"CheckBox.overlayPill:checked:pointerover",
                      {{u"Background"_qs, Fixed(0xFF8E93FF)}, {u"BorderBrush"_qs, Fixed(0xFF8E93FF)}});
}

void AddActiveAndPrimaryTools(QList<StyleRule>& rules)
{
    ControlAndPresenters(rules, u"Button.tool.active"_qs, ActiveToolLook());
    rules << PresenterRule(u"Button.tool.active:pointerover"_qs, ActiveToolLook());
    rules << PresenterRule(u"Button.tool.active:pressed"_qs, ActiveToolLook());
    Setters primary = PrimaryToolLook();
    primary << qMakePair(u"MinWidth"_qs, Number(70)) << qMakePair(u"Padding"_qs, Margins(12, 4, 12, 4))
            << qMakePair(u"FontWeight"_qs, Number(QFont::DemiBold));
    rules << Selected(u"Button.tool.primary", primary);
    rules << Selected(u"Button.tool.primary > TextBlock", {{u"Foreground"_qs, Key("OztSegmentedCheckedTextBrush")}});
    rules << PresenterRule(u"Button.tool.primary:pointerover"_qs, {{u"Background"_qs, Fixed(0xFF8E93FF)}});
    rules << PresenterRule(u"Button.tool.primary:pressed"_qs, {{u"Background"_qs, Fixed(0xFF6267E6)}});
}

void AddEyeToggle(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    rules << Selected(u"Button.eyeToggle", {{u"Width"_qs, Number(28)},
                                            {u"Height"_qs, Number(28)},
                                            {u"Padding"_qs, Number(0)},
                                            {u"Margin"_qs, Number(0)},
                                            {u"Background"_qs, Transparent()},
                                            {u"BorderBrush"_qs, Transparent()},
                                            {u"BorderThickness"_qs, Number(0)},
                                            {u"CornerRadius"_qs, Radius(4)},
                                            {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                            {u"HorizontalContentAlignment"_qs, centred},
                                            {u"VerticalContentAlignment"_qs, centred}});
    rules << PresenterRule(u"Button.eyeToggle:pointerover"_qs, {{u"Background"_qs, Key("OztButtonHoverBrush")}});
    rules << PresenterRule(u"Button.eyeToggle:pressed"_qs, {{u"Background"_qs, Key("OztButtonPressedBrush")}});
    for (const auto& [selector, fill] :
         {std::pair{u"Path.eyeIcon"_qs, "OztEyeIconBrush"}, std::pair{u"Path.eyeOffIcon"_qs, "OztEyeOffBrush"}}) {
        rules << Selected(selector, {{u"Width"_qs, Number(16)},
                                     {u"Height"_qs, Number(16)},
                                     {u"Stretch"_qs, Text("Uniform")},
                                     {u"Fill"_qs, Key(fill)},
                                     {u"HorizontalAlignment"_qs, Alignment(Qt::AlignHCenter)},
                                     {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    }
}

void AddTextBoxes(QList<StyleRule>& rules)
{
    rules << Selected(u"TextBox", {{u"FontFamily"_qs, InterfaceFont()},
                                   {u"Background"_qs, Key("OztInputBgBrush")},
                                   {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                   {u"BorderThickness"_qs, Number(1)},
                                   {u"CornerRadius"_qs, Radius(8)},
                                   {u"Padding"_qs, Margins(10, 6, 10, 6)},
                                   {u"MinHeight"_qs, Number(32)},
                                   {u"VerticalContentAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                   {u"SelectionBrush"_qs, Fixed(0x80797EFE)},
                                   {u"CaretBrush"_qs, Key("OztAccentBrush")}});
    rules << Selected(u"TextBox:focus /template/ Border#PART_BorderElement",
                      {{u"BorderBrush"_qs, Key("OztAccentBrush")},
                       {u"BorderThickness"_qs, Number(1)},
                       {u"Background"_qs, Key("OztInputBgBrush")}});
    rules << Selected(u"TextBox:pointerover /template/ Border#PART_BorderElement",
                      {{u"BorderBrush"_qs, Key("OztBorderBrush")}, {u"Background"_qs, Key("OztComboBoxHoverBrush")}});
    rules << Selected(u"TextBox:focus:pointerover /template/ Border#PART_BorderElement",
                      {{u"BorderBrush"_qs, Key("OztAccentBrush")}, {u"Background"_qs, Key("OztInputBgBrush")}});
    rules << Selected(u"TextBox /template/ TextBlock#PART_Watermark",
                      {{u"Foreground"_qs, Key("OztTextMutedBrush")}, {u"Opacity"_qs, Number(0.6)}});
    rules << Selected(u"TextBox.bigVal", {{u"Background"_qs, Transparent()},
                                          {u"BorderThickness"_qs, Number(0)},
                                          {u"Padding"_qs, Number(0)},
                                          {u"MinHeight"_qs, Number(0)},
                                          {u"FontSize"_qs, Number(17)},
                                          {u"FontWeight"_qs, Number(QFont::Bold)},
                                          {u"Foreground"_qs, Key("OztBadgeTextBrush")},
                                          {u"CaretBrush"_qs, Key("OztBadgeTextBrush")},
                                          {u"TextAlignment"_qs, Alignment(Qt::AlignRight)},
                                          {u"VerticalContentAlignment"_qs, Alignment(Qt::AlignBottom)}});
    const Setters frameless{{u"Background"_qs, Transparent()}, {u"BorderThickness"_qs, Number(0)}};
    for (const char* state : {"", ":pointerover", ":focus", ":focus:pointerover"})
        rules << Selected(
            QString(u"TextBox.bigVal"_qs + QString::fromLatin1(state) + u" /template/ Border#PART_BorderElement"_qs),
            frameless);
}

void AddComboBoxesAndSelectableText(QList<StyleRule>& rules)
{
    rules << Selected(u"ComboBox", {{u"FontFamily"_qs, InterfaceFont()},
                                    {u"Background"_qs, Key("OztComboBoxBgBrush")},
                                    {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                    {u"BorderThickness"_qs, Number(1)},
                                    {u"CornerRadius"_qs, Radius(8)},
                                    {u"MinHeight"_qs, Number(32)},
                                    {u"VerticalContentAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    rules << Selected(u"ComboBox:pointerover /template/ Border#Background",
                      {{u"Background"_qs, Key("OztComboBoxHoverBrush")}, {u"BorderBrush"_qs, Key("OztBorderBrush")}});
    rules << Selected(
        u"ComboBoxItem",
        {{u"CornerRadius"_qs, Radius(4)}, {u"Margin"_qs, Margins(4, 2, 4, 2)}, {u"Padding"_qs, Margins(12, 8, 12, 8)}});
    rules << Selected(
        u"ComboBoxItem:selected /template/ ContentPresenter#PART_ContentPresenter",
        {{u"Background"_qs, Key("OztNavActiveBrush")}, {u"TextBlock.Foreground"_qs, Key("OztNavActiveTextBrush")}});
    rules << Selected(u"SelectableTextBlock", {{u"SelectionBrush"_qs, Fixed(0x80797EFE)}});
}

// The track of a segmented group and its segments, pairwise for radio and
// toggle buttons.
void AddSegmentedGroups(QList<StyleRule>& rules)
{
    rules << Selected(u"Border.segmentedGroup", {{u"Background"_qs, Key("OztChoiceTrackBrush")},
                                                 {u"BorderBrush"_qs, Key("OztChoiceTrackBorderBrush")},
                                                 {u"BorderThickness"_qs, Number(1)},
                                                 {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                                 {u"Padding"_qs, Number(1)},
                                                 {u"Height"_qs, Number(32)},
                                                 {u"MinHeight"_qs, Number(32)},
                                                 {u"MaxHeight"_qs, Number(32)},
                                                 {u"ClipToBounds"_qs, Flag(false)},
                                                 {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                                 {u"SegmentedDividerBehavior.AutoCollapse"_qs, Flag(true)}});
    const auto border = [](const QString& type, const char* states) -> QString {
        return type + QString::fromLatin1(states) + u" /template/ Border#PART_SegmentBorder"_qs;
    };
    const auto resting = [&rules, &border](const QString& type) {
        rules << Selected(type, {{u"Template"_qs, StyleValue::Of(QVariant::fromValue(ControlResources::SegmentTemplate(
                                                      type.left(type.indexOf(QLatin1Char('.'))))))},
                                 {u"Background"_qs, Transparent()},
                                 {u"Foreground"_qs, Key("OztChoiceMutedBrush")},
                                 {u"FontSize"_qs, Number(13.5)},
                                 {u"FontWeight"_qs, Number(QFont::Normal)},
                                 {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)},
                                 {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
        rules << Selected(border(type, ":pointerover"), {{u"Background"_qs, Key("OztChoiceHoverBrush")}});
        rules << Selected(border(type, ":checked"), {{u"Background"_qs, Key("OztChoiceSelectedBrush")},
                                                     {u"BorderBrush"_qs, Key("OztChoiceSelectedBorderBrush")}});
        rules << Selected(QString(type + u":checked"_qs),
                          {{u"Foreground"_qs, Key("OztChoiceTextBrush")}, {u"FontWeight"_qs, Number(QFont::DemiBold)}});
    };
    const auto states = [&rules, &border](const QString& type) {
        rules << Selected(border(type, ":pressed"), {{u"Background"_qs, Key("OztChoicePressedBrush")}});
        rules << Selected(border(type, ":checked:pointerover"),
                          {{u"Background"_qs, Key("OztChoiceSelectedHoverBrush")}});
        rules << Selected(border(type, ":checked:pressed"), {{u"Background"_qs, Key("OztChoiceSelectedPressedBrush")}});
        rules << Selected(border(type, ":focus-visible"), {{u"BorderBrush"_qs, Key("OztChoiceAccentBrush")}});
        rules << Selected(border(type, ":disabled"), {{u"Opacity"_qs, Number(0.45)}});
    };
    const QString radio = u"RadioButton.segmented"_qs, toggle = u"ToggleButton.segmented"_qs;
    resting(radio);
    resting(toggle);
    states(radio);
    states(toggle);
    rules << Selected(u"Rectangle.segmentedDivider", {{u"Width"_qs, Number(1)},
                                                      {u"Fill"_qs, Transparent()},
                                                      {u"VerticalAlignment"_qs, Text("Stretch")},
                                                      {u"Margin"_qs, Margins(0, 3, 0, 3)}});
}

void AddKeycapsAndFieldLabels(QList<StyleRule>& rules)
{
    const StyleValue accent = Fixed(0xFF797EFE), recordingFill = Fixed(0x1F797EFE);
    rules << Selected(u"Button.keycap",
                      {{u"Background"_qs, Key("OztCardFillBrush")},
                       {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                       {u"BorderThickness"_qs, Number(1)},
                       {u"CornerRadius"_qs, Radius(6)},
                       {u"Padding"_qs, Margins(12, 0, 12, 0)},
                       {u"Height"_qs, Number(32)},
                       {u"MinHeight"_qs, Number(32)},
                       {u"MinWidth"_qs, Number(84)},
                       {u"FontFamily"_qs, Text("Consolas, 'Cascadia Code', 'Segoe UI Mono', monospace")},
                       {u"FontSize"_qs, Number(13.5)},
                       {u"FontWeight"_qs, Number(QFont::Normal)},
                       {u"Foreground"_qs, Key("OztTextPrimaryBrush")},
                       {u"HorizontalContentAlignment"_qs, Alignment(Qt::AlignCenter)},
                       {u"VerticalContentAlignment"_qs, Alignment(Qt::AlignCenter)},
                       {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)}});
    rules << PresenterRule(
        u"Button.keycap:pointerover"_qs,
        {{u"Background"_qs, Key("OztButtonHoverBrush")}, {u"BorderBrush"_qs, accent}, {u"Foreground"_qs, accent}});
    rules << Selected(u"Button.keycap.recording", {{u"Background"_qs, recordingFill},
                                                   {u"BorderBrush"_qs, accent},
                                                   {u"Foreground"_qs, accent},
                                                   {u"FontWeight"_qs, Number(QFont::Bold)}});
    rules << PresenterRule(
        u"Button.keycap.recording"_qs,
        {{u"Background"_qs, recordingFill}, {u"BorderBrush"_qs, accent}, {u"Foreground"_qs, accent}});
    rules << Selected(u"TextBlock.fieldLabel", {{u"FontSize"_qs, Number(13.5)},
                                                {u"FontWeight"_qs, Number(QFont::Normal)},
                                                {u"Foreground"_qs, Key("OztTextPrimaryBrush")},
                                                {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    rules << Selected(u"TextBlock.fieldHint", {{u"Foreground"_qs, Key("OztTextTertiaryBrush")},
                                               {u"FontSize"_qs, Number(12)},
                                               {u"TextWrapping"_qs, Text("Wrap")},
                                               {u"Margin"_qs, Margins(0, 2, 0, 0)}});
}

void AddMenus(QList<StyleRule>& rules)
{
    const Setters panel{{u"Background"_qs, Key("OztMenuBackgroundBrush")},
                        {u"BorderBrush"_qs, Key("OztMenuBorderBrush")},
                        {u"BorderThickness"_qs, Number(1)},
                        {u"CornerRadius"_qs, Radius(8)},
                        {u"Padding"_qs, Number(5)},
                        {u"MinWidth"_qs, Number(170)}};
    rules << Selected(u"ContextMenu", panel);
    rules << Selected(u"MenuFlyoutPresenter", panel);
    rules << Selected(u"MenuFlyoutPresenter.compact", {{u"MinWidth"_qs, Number(96)}});
    rules << Selected(u"MenuFlyoutPresenter.compact MenuItem /template/ ContentPresenter#PART_HeaderPresenter",
                      {{u"Grid.ColumnSpan"_qs, Number(2)}});
    rules << Selected(u"MenuFlyoutPresenter.compact MenuItem /template/ TextBlock#PART_InputGestureText",
                      {{u"Margin"_qs, Number(0)}});
    rules << Selected(u"MenuFlyoutPresenter.centered MenuItem /template/ ContentPresenter#PART_HeaderPresenter",
                      {{u"HorizontalAlignment"_qs, Alignment(Qt::AlignHCenter)}});
}

void AddMenuItems(QList<StyleRule>& rules)
{
    const auto part = [](const char* item, const char* name) -> QString {
        return QString::fromLatin1(item) + u" /template/ "_qs + QString::fromLatin1(name);
    };
    const char* const layoutRoot = "Border#PART_LayoutRoot";
    const char* const header = "ContentPresenter#PART_HeaderPresenter";
    const char* const gesture = "TextBlock#PART_InputGestureText";
    const char* const chevron = "Path#PART_ChevronPath";
    rules << Selected(u"MenuItem", {{u"FontFamily"_qs, InterfaceFont()},
                                    {u"FontSize"_qs, Number(13)},
                                    {u"Foreground"_qs, Key("OztTextPrimaryBrush")},
                                    {u"MinHeight"_qs, Number(30)},
                                    {u"Padding"_qs, Margins(10, 0, 10, 0)},
                                    {u"CornerRadius"_qs, Radius(5)},
                                    {u"Margin"_qs, Margins(0, 1, 0, 1)}});
    rules << Selected(part("MenuItem:icon", "ContentControl#PART_IconPresenter"),
                      {{u"Margin"_qs, Margins(0, 0, 10, 0)}});
    rules << Selected(part("MenuItem:toggle", "ContentControl#PART_ToggleIconPresenter"),
                      {{u"Margin"_qs, Margins(0, 0, 10, 0)}});
    rules << Selected(part("MenuItem:pointerover", layoutRoot), {{u"Background"_qs, Key("OztButtonHoverBrush")}});
    rules << Selected(part("MenuItem:selected", layoutRoot), {{u"Background"_qs, Key("OztButtonHoverBrush")}});
    rules << Selected(part("MenuItem:pointerover", header), {{u"Foreground"_qs, Key("OztTextPrimaryBrush")}});
    rules << Selected(part("MenuItem:selected", header), {{u"Foreground"_qs, Key("OztTextPrimaryBrush")}});
    rules << Selected(part("MenuItem:pressed", layoutRoot), {{u"Background"_qs, Key("OztButtonPressedBrush")}});
    rules << Selected(part("MenuItem.current", header), {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Selected(part("MenuItem.current:pointerover", header), {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Selected(part("MenuItem.current:selected", header), {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Selected(u"MenuItem.current TextBlock", {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Selected(u"TextBlock.menuSub", {{u"FontSize"_qs, Number(12)},
                                             {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)},
                                             {u"Foreground"_qs, Key("OztTextMutedBrush")}});
    rules << Selected(u"MenuItem.warn TextBlock.menuSub", {{u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Selected(u"ToolTip TextBlock.tooltipText", {{u"Foreground"_qs, Key("OztTooltipFgBrush")}});
    rules << Selected(u"MenuItem:disabled", {{u"Opacity"_qs, Number(0.45)}});
    rules << Selected(u"MenuItem:checked:toggle", {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Selected(part("MenuItem:checked:toggle", header), {{u"Foreground"_qs, Key("OztTextPrimaryBrush")}});
    rules << Selected(u"MenuItem.danger", {{u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Selected(part("MenuItem.danger:pointerover", layoutRoot), {{u"Background"_qs, Key("OztDangerBgBrush")}});
    rules << Selected(part("MenuItem.danger:selected", layoutRoot), {{u"Background"_qs, Key("OztDangerBgBrush")}});
    rules << Selected(part("MenuItem.danger:pointerover", header), {{u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Selected(part("MenuItem.danger:selected", header), {{u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Selected(u"MenuItem Path.menuIcon", {{u"Width"_qs, Number(16)},
                                                  {u"Height"_qs, Number(16)},
                                                  {u"Stretch"_qs, Text("Uniform")},
                                                  {u"Fill"_qs, Key("OztMenuIconBrush")},
                                                  {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    rules << Selected(u"MenuItem.on Path.menuIcon", {{u"Fill"_qs, Key("OztAccentBrush")}});
    rules << Selected(u"MenuItem.danger Path.menuIcon", {{u"Fill"_qs, Key("OztDangerBrush")}});
    rules << Selected(part("MenuItem:empty", gesture), {{u"Foreground"_qs, Key("OztTextTertiaryBrush")},
                                                        {u"FontSize"_qs, Number(12)},
                                                        {u"Margin"_qs, Margins(16, 0, 0, 0)},
                                                        {u"Text"_qs, StyleValue::Of(MenuGestureConverter::Binding())}});
    rules << Selected(part("MenuItem:pointerover", gesture), {{u"Foreground"_qs, Key("OztTextSecondaryBrush")}});
    rules << Selected(part("MenuItem:selected", gesture), {{u"Foreground"_qs, Key("OztTextSecondaryBrush")}});
    rules << Selected(part("MenuItem:not(:empty)", chevron), {{u"Fill"_qs, Key("OztTextTertiaryBrush")},
                                                              {u"Grid.Column"_qs, Number(3)},
                                                              {u"HorizontalAlignment"_qs, Alignment(Qt::AlignRight)},
                                                              {u"Margin"_qs, Number(0)}});
    rules << Selected(part("MenuItem:pointerover", chevron), {{u"Fill"_qs, Key("OztTextPrimaryBrush")}});
    rules << Selected(part("MenuItem:selected", chevron), {{u"Fill"_qs, Key("OztTextPrimaryBrush")}});
    rules << Selected(part("MenuItem.danger", gesture),
                      {{u"Foreground"_qs, Key("OztDangerBrush")}, {u"Opacity"_qs, Number(0.75)}});
    rules << Selected(part("MenuItem.danger:pointerover", gesture),
                      {{u"Foreground"_qs, Key("OztDangerBrush")}, {u"Opacity"_qs, Number(1)}});
    rules << Selected(part("MenuItem.danger:selected", gesture),
                      {{u"Foreground"_qs, Key("OztDangerBrush")}, {u"Opacity"_qs, Number(1)}});
}

void AddMenuSeparatorsAndPlaceholder(QList<StyleRule>& rules)
{
    rules << Selected(u"ContextMenu Separator, MenuFlyoutPresenter Separator, Menu Separator",
                      {{u"Height"_qs, Number(1)},
                       {u"MinHeight"_qs, Number(1)},
                       {u"MaxHeight"_qs, Number(1)},
                       {u"Background"_qs, Key("OztMenuSeparatorBrush")},
                       {u"Margin"_qs, Margins(6, 4, 6, 4)},
                       {u"HorizontalAlignment"_qs, Text("Stretch")}});
    rules << Selected(u"Rectangle.reorderPlaceholder", {{u"IsHitTestVisible"_qs, Flag(false)},
                                                        {u"Stroke"_qs, Key("OztAccentBrush")},
                                                        {u"StrokeThickness"_qs, Number(1.5)},
                                                        {u"StrokeDashArray"_qs, StyleValue::Of(QVariantList{3.0, 2.0})},
                                                        {u"Fill"_qs, Key("OztAccentSoftBrush")},
                                                        {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
}

void AddSmallIcons(QList<StyleRule>& rules)
{
    rules << Selected(u"Path.oztIcon", {{u"Width"_qs, Number(14)},
                                        {u"Height"_qs, Number(14)},
                                        {u"Stretch"_qs, Text("Uniform")},
                                        {u"Fill"_qs, Key("OztTextMutedBrush")},
                                        {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    rules << Selected(u"Path.oztIcon.brand", {{u"Fill"_qs, Key("OztBadgeTextBrush")}});
    rules << Selected(u"Path.oztIcon.warn", {{u"Fill"_qs, Key("OztWarnBrush")}});
}

void AddIconButtons(QList<StyleRule>& rules)
{
    rules << Selected(u"Button.oztIconBtn", {{u"Width"_qs, Number(24)},
                                             {u"Height"_qs, Number(24)},
                                             {u"MinWidth"_qs, Number(24)},
                                             {u"MinHeight"_qs, Number(24)},
                                             {u"Padding"_qs, Number(0)},
                                             {u"Background"_qs, Transparent()},
                                             {u"BorderBrush"_qs, Transparent()},
                                             {u"BorderThickness"_qs, Number(0)},
                                             {u"CornerRadius"_qs, Radius(5)},
                                             {u"Foreground"_qs, Key("OztTextMutedBrush")},
                                             {u"HorizontalContentAlignment"_qs, Alignment(Qt::AlignCenter)},
                                             {u"VerticalContentAlignment"_qs, Alignment(Qt::AlignCenter)},
                                             {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)}});
    rules << PresenterRule(u"Button.oztIconBtn"_qs, {{u"Background"_qs, Transparent()}});
    rules << PresenterRule(
        u"Button.oztIconBtn:pointerover"_qs,
        {{u"Background"_qs, Key("OztButtonHoverBrush")}, {u"TextBlock.Foreground"_qs, Key("OztTextPrimaryBrush")}});
    rules << Selected(u"Button.oztIconBtn.on",
                      {{u"Background"_qs, Key("OztBadgeBgBrush")}, {u"Foreground"_qs, Key("OztBadgeTextBrush")}});
    rules << PresenterRule(u"Button.oztIconBtn.on"_qs, {{u"Background"_qs, Key("OztBadgeBgBrush")},
                                                        {u"TextBlock.Foreground"_qs, Key("OztBadgeTextBrush")}});
}

void AddBadgesAndSkeleton(QList<StyleRule>& rules)
{
    rules << Selected(u"Border.badge", {{u"Background"_qs, Key("OztBadgeBgBrush")},
                                        {u"CornerRadius"_qs, Radius(5)},
                                        {u"Padding"_qs, Margins(6, 1, 6, 1)},
                                        {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    rules << Selected(u"TextBlock.badgeText", {{u"FontSize"_qs, Number(11)},
                                               {u"Foreground"_qs, Key("OztBadgeTextBrush")},
                                               {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    const QVariantMap pulse{{u"Duration"_qs, 1300},
                            {u"IterationCount"_qs, u"INFINITE"_qs},
                            {u"Direction"_qs, u"Alternate"_qs},
                            {u"Property"_qs, u"Opacity"_qs},
                            {u"From"_qs, 0.45},
                            {u"To"_qs, 0.9}};
    rules << Selected(u"Border.skeleton", {{u"Animation"_qs, StyleValue::Of(pulse)},
                                           {u"Height"_qs, Number(11)},
                                           {u"CornerRadius"_qs, Radius(5)},
                                           {u"Background"_qs, Key("OztSubtleBrush")}});
}

void AddSelectionFloatBarAndScrollBars(QList<StyleRule>& rules)
{
    rules << Selected(u"Border.selectionFloatBar", {{u"Background"_qs, Key("OztControlBarOuterBrush")},
                                                    {u"CornerRadius"_qs, Radius(12)},
                                                    {u"Padding"_qs, Number(1)},
                                                    {u"BoxShadow"_qs, Key("OztShadowOverlay")}});
    rules << Selected(u"Border.selectionFloatBarPlate", {{u"Background"_qs, Key("OztPanelBrush")},
                                                         {u"CornerRadius"_qs, Radius(11)},
                                                         {u"Padding"_qs, Margins(8, 4, 8, 4)},
                                                         {u"MinHeight"_qs, Number(42)}});
    rules << Selected(u"ScrollBar:vertical", {{u"Width"_qs, Number(8)}});
    rules << Selected(u"ScrollBar:horizontal", {{u"Height"_qs, Number(8)}});
    rules << Selected(u"ScrollBar Thumb", {{u"CornerRadius"_qs, Radius(4)}, {u"Opacity"_qs, Number(0.45)}});
    rules << Selected(u"ScrollBar Thumb:pointerover", {{u"Opacity"_qs, Number(0.8)}});
}

void AddContinuousChoiceStates(QList<StyleRule>& rules)
{
    const auto both = [](const char* toggleStates, const char* segmentStates, const char* part) -> QString {
        return u"ToggleButton.selectBtn"_qs + QString::fromLatin1(toggleStates) + u" /template/ "_qs +
               QString::fromLatin1(part) + u", Button.textSegment"_qs + QString::fromLatin1(segmentStates) +
               u" /template/ "_qs + QString::fromLatin1(part);
    };
    const char* const choice = "Border#PART_ContinuousChoice";
    rules << Selected(both(":pointerover", ":pointerover", choice), {{u"Background"_qs, Key("OztChoiceHoverBrush")}});
    rules << Selected(both(":pressed", ":pressed", choice), {{u"Background"_qs, Key("OztChoicePressedBrush")}});
    rules << Selected(both(":checked", ".active", choice), {{u"Background"_qs, Key("OztChoiceSelectedBrush")},
                                                            {u"BorderBrush"_qs, Key("OztChoiceSelectedBorderBrush")}});
    rules << Selected(both(":checked:pointerover", ".active:pointerover", choice),
                      {{u"Background"_qs, Key("OztChoiceSelectedHoverBrush")}});
    rules << Selected(both(":checked:pressed", ".active:pressed", choice),
                      {{u"Background"_qs, Key("OztChoiceSelectedPressedBrush")}});
    rules << Selected(both(":focus-visible", ":focus-visible", choice),
                      {{u"BorderBrush"_qs, Key("OztChoiceAccentBrush")}});
    rules << Selected(both(":disabled", ":disabled", choice), {{u"Opacity"_qs, Number(0.45)}});
    // Named as well as classed, so that it outranks the generic button
    // state rules that name the same presenter.
    rules << Selected(both("", "", "ContentPresenter#PART_ContentPresenter.continuousChoiceContent"),
                      {{u"Background"_qs, Transparent()},
                       {u"BorderBrush"_qs, Transparent()},
                       {u"BorderThickness"_qs, Number(0)},
                       {u"CornerRadius"_qs, Radius(0)}});
}

} // namespace

QList<StyleRule> ControlStyles::Rules()
{
    QList<StyleRule> rules;
    AddWindowAndText(rules);
    AddCardsAndLists(rules);
    AddDialogButtons(rules);
    AddNavigationAndCaptionButtons(rules);
    AddToolButtons(rules);
    AddCounterCells(rules);
    AddToolbarDividersAndGroups(rules);
    AddIcons(rules);
    AddSwatch(rules);
    AddToolOptionHostAndValueBox(rules);
    AddTextPopupPanelAndPills(rules);
    AddTextSegments(rules);
    AddCompactSliderAndDimming(rules);
    AddToolCheckBoxAndOverlayPill(rules);
    AddActiveAndPrimaryTools(rules);
    AddEyeToggle(rules);
    AddTextBoxes(rules);
    AddComboBoxesAndSelectableText(rules);
    AddSegmentedGroups(rules);
    AddKeycapsAndFieldLabels(rules);
    AddMenus(rules);
    AddMenuItems(rules);
    AddMenuSeparatorsAndPlaceholder(rules);
    AddSmallIcons(rules);
    AddIconButtons(rules);
    AddBadgesAndSkeleton(rules);
    AddSelectionFloatBarAndScrollBars(rules);
    AddContinuousChoiceStates(rules);
    return rules;
}

} // namespace Ostrane::Themes
