#include "themes/ControlStyles.h"

#include "themes/BoxShadow.h"
#include "themes/ControlResources.h"
#include "themes/CornerRadius.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMarginsF>

namespace Ostrane::Themes {

namespace {

using Setters = QList<QPair<QString, StyleValue>>;

StyleValue Transparent()
{
    return StyleValue::Of(QBrush(QColor::fromRgba(0x00FFFFFF)));
}

StyleValue Margins(double left, double top, double right, double bottom)
{
    return StyleValue::Of(QVariant::fromValue(QMarginsF(left, top, right, bottom)));
}

StyleValue Radius(double value)
{
    return StyleValue::Of(QVariant::fromValue(Controls::CornerRadius(value)));
}

StyleValue Resource(const QString& key)
{
    return StyleValue::Resource(key);
}

StyleRule Rule(const QString& type, const QStringList& classes, Setters setters, const QStringList& states = {})
{
    StyleRule rule;
    rule.TypeKey = type;
    rule.Classes = classes;
    rule.States = states;
    rule.Setters = std::move(setters);
    return rule;
}

StyleRule Selected(QStringView selector, Setters setters)
{
    return StyleRule::Of(selector, std::move(setters));
}

StyleValue Fixed(QRgb argb)
{
    return StyleValue::Of(QBrush(QColor::fromRgba(argb)));
}

StyleValue Number(double value)
{
    return StyleValue::Of(value);
}

StyleValue Text(const char* value)
{
    return StyleValue::Of(QString::fromLatin1(value));
}

StyleValue Alignment(Qt::Alignment alignment)
{
    return StyleValue::Of(static_cast<int>(alignment));
}

StyleValue Cursor(Qt::CursorShape shape)
{
    return StyleValue::Of(static_cast<int>(shape));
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
void AddToolButtons(QList<StyleRule>& rules)
{
    const QString button = QStringLiteral("Button");
    const StyleValue hand = StyleValue::Of(static_cast<int>(Qt::PointingHandCursor));
    const StyleValue centred = StyleValue::Of(static_cast<int>(Qt::AlignCenter));
    const StyleValue vcentred = StyleValue::Of(static_cast<int>(Qt::AlignVCenter));
    rules << Rule(button, {QStringLiteral("tool")},
                  {
                      {QStringLiteral("Focusable"), StyleValue::Of(false)},
                      {QStringLiteral("Background"), Transparent()},
                      {QStringLiteral("BorderBrush"), Transparent()},
                      {QStringLiteral("BorderThickness"), StyleValue::Of(0.0)},
                      {QStringLiteral("CornerRadius"), Radius(6)},
                      {QStringLiteral("Padding"), Margins(8, 4, 8, 4)},
                      {QStringLiteral("Margin"), Margins(4, 0, 4, 0)},
                      {QStringLiteral("Height"), StyleValue::Of(28.0)},
                      {QStringLiteral("MinHeight"), StyleValue::Of(28.0)},
                      {QStringLiteral("FontSize"), StyleValue::Of(12.0)},
                      {QStringLiteral("Foreground"), Resource(QStringLiteral("OztTextPrimaryBrush"))},
                      {QStringLiteral("Cursor"), hand},
                      {QStringLiteral("VerticalAlignment"), vcentred},
                      {QStringLiteral("ContentAlignment"), centred},
                  });
    rules << Rule(button, {QStringLiteral("toolIcon")},
                  {
                      {QStringLiteral("Focusable"), StyleValue::Of(false)},
                      {QStringLiteral("Width"), StyleValue::Of(28.0)},
                      {QStringLiteral("Height"), StyleValue::Of(28.0)},
                      {QStringLiteral("MinWidth"), StyleValue::Of(28.0)},
                      {QStringLiteral("MinHeight"), StyleValue::Of(28.0)},
                      {QStringLiteral("Padding"), Margins(0, 0, 0, 0)},
                      {QStringLiteral("Margin"), Margins(4, 0, 4, 0)},
                      {QStringLiteral("Background"), Transparent()},
                      {QStringLiteral("BorderBrush"), Transparent()},
                      {QStringLiteral("BorderThickness"), StyleValue::Of(0.0)},
                      {QStringLiteral("CornerRadius"), Radius(6)},
                      {QStringLiteral("Foreground"), Resource(QStringLiteral("OztIconBrush"))},
                      {QStringLiteral("Cursor"), hand},
                      {QStringLiteral("VerticalAlignment"), vcentred},
                      {QStringLiteral("ContentAlignment"), centred},
                  });
    rules << Rule(button, {QStringLiteral("swatch")},
                  {
                      {QStringLiteral("Focusable"), StyleValue::Of(false)},
                      {QStringLiteral("Width"), StyleValue::Of(20.0)},
                      {QStringLiteral("Height"), StyleValue::Of(24.0)},
                      {QStringLiteral("MinWidth"), StyleValue::Of(20.0)},
                      {QStringLiteral("MinHeight"), StyleValue::Of(24.0)},
                      {QStringLiteral("Padding"), Margins(0, 0, 0, 0)},
                      {QStringLiteral("Margin"), Margins(1, 0, 1, 0)},
                      {QStringLiteral("Background"), Transparent()},
                      {QStringLiteral("BorderBrush"), Transparent()},
                      {QStringLiteral("BorderThickness"), StyleValue::Of(0.0)},
                      {QStringLiteral("CornerRadius"), Radius(6)},
                      {QStringLiteral("Cursor"), hand},
                      {QStringLiteral("VerticalAlignment"), vcentred},
                      {QStringLiteral("ContentAlignment"), centred},
                  });
    // Of two matching rules the later one wins, so the active looks come
    // after the pointer states of the presenters and hold while hovered or
    // pressed.
    for (const QString& kind : {QStringLiteral("tool"), QStringLiteral("toolIcon")}) {
        rules << Rule(button, {kind, QStringLiteral("outlined")},
                      {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                       {QStringLiteral("BorderThickness"), StyleValue::Of(1.0)}});
        const StyleRule active =
            Rule(button, {kind, QStringLiteral("active")},
                 {{QStringLiteral("Background"), Resource(QStringLiteral("OztButtonPressedBrush"))},
                  {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztAccentBrush"))},
                  {QStringLiteral("BorderThickness"), StyleValue::Of(2.0)}});
        rules << active << active.OnPresenters();
    }
    rules << Rule(button, {QStringLiteral("toolIcon")},
                  {{QStringLiteral("Opacity"), StyleValue::Of(0.35)},
                   {QStringLiteral("Cursor"), StyleValue::Of(static_cast<int>(Qt::ArrowCursor))}},
                  {QStringLiteral("disabled")});
    rules << Rule(button, {QStringLiteral("toolIcon")}, {{QStringLiteral("Background"), Transparent()}},
                  {QStringLiteral("disabled")})
                 .OnPresenters();
    rules << Rule(button, {QStringLiteral("counterCell")},
                  {
                      {QStringLiteral("Width"), StyleValue::Of(28.0)},
                      {QStringLiteral("Height"), StyleValue::Of(28.0)},
                      {QStringLiteral("MinWidth"), StyleValue::Of(28.0)},
                      {QStringLiteral("MinHeight"), StyleValue::Of(28.0)},
                      {QStringLiteral("Margin"), Margins(4, 0, 4, 0)},
                      {QStringLiteral("Padding"), Margins(0, 0, 0, 0)},
                      {QStringLiteral("CornerRadius"), Radius(6)},
                      {QStringLiteral("Background"), Resource(QStringLiteral("OztPreviewStageBrush"))},
                      {QStringLiteral("BorderThickness"), StyleValue::Of(2.0)},
                      {QStringLiteral("BorderBrush"), Transparent()},
                      {QStringLiteral("Focusable"), StyleValue::Of(false)},
                      {QStringLiteral("Cursor"), hand},
                      {QStringLiteral("VerticalAlignment"), vcentred},
                      {QStringLiteral("ContentAlignment"), centred},
                  });
    for (const QString& state : {QStringLiteral("pointerover"), QStringLiteral("pressed")})
        rules << Rule(button, {QStringLiteral("counterCell")},
                      {{QStringLiteral("Background"), Resource(QStringLiteral("OztPreviewStageHoverBrush"))}}, {state})
                     .OnPresenters();
    rules << Rule(button, {QStringLiteral("counterCell"), QStringLiteral("on")},
                  {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztAccentBrush"))}});
}

void AddIcons(QList<StyleRule>& rules)
{
    const QString path = QStringLiteral("Path");
    rules << Rule(path, {QStringLiteral("icon")},
                  {
                      {QStringLiteral("Stroke"), Resource(QStringLiteral("OztIconBrush"))},
                      {QStringLiteral("StrokeThickness"), StyleValue::Of(1.8)},
                      {QStringLiteral("StrokeLineCap"), StyleValue::Of(static_cast<int>(Qt::RoundCap))},
                      {QStringLiteral("StrokeJoin"), StyleValue::Of(static_cast<int>(Qt::RoundJoin))},
                      {QStringLiteral("Fill"), Transparent()},
                      {QStringLiteral("Stretch"), StyleValue::Of(QStringLiteral("Uniform"))},
                      {QStringLiteral("Width"), StyleValue::Of(16.0)},
                      {QStringLiteral("Height"), StyleValue::Of(16.0)},
                  });
    rules << Rule(path, {QStringLiteral("iconFill")},
                  {
                      {QStringLiteral("Fill"), Resource(QStringLiteral("OztIconBrush"))},
                      {QStringLiteral("StrokeThickness"), StyleValue::Of(0.0)},
                  });
}

// The frames, value boxes, sliders and menus of the tool options.
// The small check box of tool options: its template, and the box and mark
// following the states.
void AddToolCheckBox(QList<StyleRule>& rules)
{
    const QString check = QStringLiteral("CheckBox");
    const QStringList toolCheck{QStringLiteral("toolCheck")};
    rules << Rule(
        check, toolCheck,
        {{QStringLiteral("Focusable"), StyleValue::Of(false)},
         {QStringLiteral("MinHeight"), Number(20)},
         {QStringLiteral("Padding"), Margins(8, 0, 0, 0)},
         {QStringLiteral("VerticalAlignment"), Alignment(Qt::AlignVCenter)},
         {QStringLiteral("VerticalContentAlignment"), Alignment(Qt::AlignVCenter)},
         {QStringLiteral("FontSize"), Number(12)},
         {QStringLiteral("Foreground"), Resource(QStringLiteral("OztTextPrimaryBrush"))},
         {QStringLiteral("Background"), Transparent()},
         {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
         {QStringLiteral("Cursor"), Cursor(Qt::PointingHandCursor)},
         {QStringLiteral("Template"), StyleValue::Of(QVariant::fromValue(ControlResources::ToolCheckBoxTemplate()))}});
    rules << Selected(u"CheckBox.toolCheck /template/ Path#checkMark", {{u"IsVisible"_qs, StyleValue::Of(false)}});
    rules << Selected(u"CheckBox.toolCheck:checked /template/ Path#checkMark",
                      {{u"IsVisible"_qs, StyleValue::Of(true)}});
    rules << Rule(check, toolCheck, {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztTextMutedBrush"))}},
                  {QStringLiteral("pointerover")});
    rules << Rule(check, toolCheck,
                  {{QStringLiteral("Background"), Resource(QStringLiteral("OztSegmentedCheckedBgBrush"))},
                   {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztSegmentedCheckedBgBrush"))}},
                  {QStringLiteral("checked")});
    rules << Rule(
        check, toolCheck,
        {{QStringLiteral("Background"), Fixed(0xFF8E93FF)}, {QStringLiteral("BorderBrush"), Fixed(0xFF8E93FF)}},
        {QStringLiteral("checked"), QStringLiteral("pointerover")});
    rules << Rule(check, toolCheck,
                  {{QStringLiteral("Opacity"), Number(0.4)}, {QStringLiteral("Cursor"), Cursor(Qt::ArrowCursor)}},
                  {QStringLiteral("disabled")});
    // White on the dark pills of the overlay.
    const QStringList overlayPill{QStringLiteral("overlayPill")};
    rules << Rule(
        check, overlayPill,
        {{QStringLiteral("Foreground"), Fixed(0xFFFFFFFF)}, {QStringLiteral("BorderBrush"), Fixed(0x73FFFFFF)}});
    rules << Selected(u"CheckBox.overlayPill TextBlock", {{u"Foreground"_qs, Fixed(0xFFFFFFFF)}});
    rules << Rule(check, overlayPill, {{QStringLiteral("BorderBrush"), Fixed(0xA6FFFFFF)}},
                  {QStringLiteral("pointerover")});
    rules << Rule(
        check, overlayPill,
        {{QStringLiteral("Background"), Fixed(0xFF8E93FF)}, {QStringLiteral("BorderBrush"), Fixed(0xFF8E93FF)}},
        {QStringLiteral("checked"), QStringLiteral("pointerover")});
}

void AddToolOptions(QList<StyleRule>& rules)
{
    const QString border = QStringLiteral("Border"), textBox = QStringLiteral("TextBox");
    const QString menuItem = QStringLiteral("MenuItem");
    rules << Rule(border, {QStringLiteral("toolOptionHost")},
                  {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                   {QStringLiteral("BorderThickness"), StyleValue::Of(1.0)},
                   {QStringLiteral("CornerRadius"), Radius(6)},
                   {QStringLiteral("Height"), StyleValue::Of(28.0)},
                   {QStringLiteral("Padding"), Margins(8, 0, 8, 0)},
                   {QStringLiteral("Background"), Transparent()}});
    rules << Rule(border, {QStringLiteral("textPopupPanel")},
                  {{QStringLiteral("Background"), Resource(QStringLiteral("OztPanelBrush"))},
                   {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                   {QStringLiteral("BorderThickness"), StyleValue::Of(1.0)},
                   {QStringLiteral("CornerRadius"), Radius(8)},
                   {QStringLiteral("Padding"), Margins(8, 7, 8, 7)}});
    // The colour-target switch of the text popups: two segments in a frame,
    // the chosen one filled.
    rules << Rule(border, {QStringLiteral("segmentedHost")},
                  {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                   {QStringLiteral("BorderThickness"), StyleValue::Of(1.0)},
                   {QStringLiteral("CornerRadius"), Radius(6)},
                   {QStringLiteral("Padding"), Margins(2, 2, 2, 2)},
                   {QStringLiteral("Background"), Transparent()}});
    rules << Rule(QStringLiteral("Button"), {QStringLiteral("textSegment")},
                  {{QStringLiteral("Focusable"), StyleValue::Of(false)},
                   {QStringLiteral("Height"), StyleValue::Of(22.0)},
                   {QStringLiteral("Padding"), Margins(8, 0, 8, 0)},
                   {QStringLiteral("Margin"), Margins(0, 0, 0, 0)},
                   {QStringLiteral("CornerRadius"), Radius(4)},
                   {QStringLiteral("FontSize"), StyleValue::Of(12.0)},
                   {QStringLiteral("Foreground"), Resource(QStringLiteral("OztTextPrimaryBrush"))},
                   {QStringLiteral("Cursor"), StyleValue::Of(static_cast<int>(Qt::PointingHandCursor))}});
    rules << Rule(QStringLiteral("Button"), {QStringLiteral("textSegment"), QStringLiteral("active")},
                  {{QStringLiteral("Background"), Resource(QStringLiteral("OztSegmentedCheckedBgBrush"))}});
    rules << Rule(
        QStringLiteral("Slider"), {QStringLiteral("compactSlider")},
        {{QStringLiteral("Height"), StyleValue::Of(28.0)},
         {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
         {QStringLiteral("SliderTrackTapBehavior.MoveToPoint"), StyleValue::Of(true)},
         {QStringLiteral("Template"), StyleValue::Of(QVariant::fromValue(ControlResources::CompactSliderTemplate()))}});
    rules << Rule(QStringLiteral("TextBlock"), {QStringLiteral("secondary")},
                  {{QStringLiteral("Foreground"), Resource(QStringLiteral("OztTextSecondaryBrush"))}});
    AddToolCheckBox(rules);
    rules << Rule(textBox, {QStringLiteral("toolVal")},
                  {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                   {QStringLiteral("CornerRadius"), Radius(6)},
                   {QStringLiteral("Height"), StyleValue::Of(28.0)},
                   {QStringLiteral("FontSize"), StyleValue::Of(12.0)}});
    rules << Rule(textBox, {QStringLiteral("toolVal")},
                  {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztAccentBrush"))}},
                  {QStringLiteral("focus")});
    rules << Rule(QStringLiteral("Grid"), {QStringLiteral("dimWhenDisabled")},
                  {{QStringLiteral("Opacity"), StyleValue::Of(0.35)}}, {QStringLiteral("disabled")});
    rules << Rule(menuItem, {}, {{QStringLiteral("Foreground"), Resource(QStringLiteral("OztTextPrimaryBrush"))}});
    rules << Rule(menuItem, {}, {{QStringLiteral("Background"), Resource(QStringLiteral("OztButtonHoverBrush"))}},
                  {QStringLiteral("pointerover")});
    rules << Rule(menuItem, {QStringLiteral("current")},
                  {{QStringLiteral("Foreground"), Resource(QStringLiteral("OztAccentBrush"))}});
}

// The workspace windows' dialog buttons and icons.
void AddWorkspaceControls(QList<StyleRule>& rules)
{
    rules << Rule(QStringLiteral("Path"), {QStringLiteral("workspaceIcon")},
                  {
                      {QStringLiteral("Width"), StyleValue::Of(16.0)},
                      {QStringLiteral("Height"), StyleValue::Of(16.0)},
                      {QStringLiteral("Stretch"), StyleValue::Of(QStringLiteral("Uniform"))},
                      {QStringLiteral("Stroke"), Resource(QStringLiteral("OztTextMutedBrush"))},
                      {QStringLiteral("StrokeThickness"), StyleValue::Of(1.6)},
                      {QStringLiteral("StrokeLineCap"), StyleValue::Of(static_cast<int>(Qt::RoundCap))},
                      {QStringLiteral("StrokeJoin"), StyleValue::Of(static_cast<int>(Qt::RoundJoin))},
                  });
}

// The resting looks of the segments of a segmented group; their template
// fixes their height, border and padding.
void AddSegments(QList<StyleRule>& rules)
{
    for (const QString& type : {u"RadioButton"_qs, u"ToggleButton"_qs}) {
        rules << Selected(
            QString(type + u".segmented"_qs),
            {{u"Template"_qs, StyleValue::Of(QVariant::fromValue(ControlResources::SegmentTemplate(type)))},
             {u"Background"_qs, Transparent()},
             {u"Foreground"_qs, Resource(u"OztChoiceMutedBrush"_qs)},
             {u"FontSize"_qs, Number(13.5)},
             {u"FontWeight"_qs, Number(QFont::Normal)},
             {u"Cursor"_qs, Cursor(Qt::PointingHandCursor)},
             {u"VerticalAlignment"_qs, Alignment(Qt::AlignVCenter)}});
    }
}

// The segmented track, the small filled badge, the skeleton bar and the small
// and menu icons.
void AddTracksBadgesAndSmallIcons(QList<StyleRule>& rules)
{
    const StyleValue vcentred = Alignment(Qt::AlignVCenter);
    rules << Selected(u"Border.segmentedGroup", {{u"Background"_qs, Resource(u"OztChoiceTrackBrush"_qs)},
                                                 {u"BorderBrush"_qs, Resource(u"OztChoiceTrackBorderBrush"_qs)},
                                                 {u"BorderThickness"_qs, Number(1)},
                                                 {u"CornerRadius"_qs, Resource(u"OztRadiusControl"_qs)},
                                                 {u"Padding"_qs, Margins(1, 1, 1, 1)},
                                                 {u"Height"_qs, Number(32)},
                                                 {u"MinHeight"_qs, Number(32)},
                                                 {u"MaxHeight"_qs, Number(32)},
                                                 {u"ClipToBounds"_qs, StyleValue::Of(false)},
                                                 {u"VerticalAlignment"_qs, vcentred},
                                                 {u"SegmentedDividerBehavior.AutoCollapse"_qs, StyleValue::Of(true)}});
    rules << Selected(u"MenuItem Path.menuIcon", {{u"Width"_qs, Number(16)},
                                                  {u"Height"_qs, Number(16)},
                                                  {u"Stretch"_qs, Text("Uniform")},
                                                  {u"Fill"_qs, Resource(u"OztMenuIconBrush"_qs)},
                                                  {u"VerticalAlignment"_qs, vcentred}});
    rules << Selected(u"MenuItem.on Path.menuIcon", {{u"Fill"_qs, Resource(u"OztAccentBrush"_qs)}});
    rules << Selected(u"MenuItem.danger Path.menuIcon", {{u"Fill"_qs, Resource(u"OztDangerBrush"_qs)}});
    rules << Selected(u"Path.oztIcon", {{u"Width"_qs, Number(14)},
                                        {u"Height"_qs, Number(14)},
                                        {u"Stretch"_qs, Text("Uniform")},
                                        {u"Fill"_qs, Resource(u"OztTextMutedBrush"_qs)},
                                        {u"VerticalAlignment"_qs, vcentred}});
    rules << Selected(u"Path.oztIcon.brand", {{u"Fill"_qs, Resource(u"OztBadgeTextBrush"_qs)}});
    rules << Selected(u"Path.oztIcon.warn", {{u"Fill"_qs, Resource(u"OztWarnBrush"_qs)}});
    // A loading placeholder bar.
    rules << Selected(u"Border.skeleton", {{u"Background"_qs, Resource(u"OztSoftBorderBrush"_qs)},
                                           {u"CornerRadius"_qs, Radius(4)},
                                           {u"Height"_qs, Number(12)},
                                           {u"VerticalAlignment"_qs, vcentred}});
    rules << Selected(u"Border.badge", {{u"Background"_qs, Resource(u"OztBadgeBgBrush"_qs)},
                                        {u"CornerRadius"_qs, Radius(5)},
                                        {u"Padding"_qs, Margins(6, 1, 6, 1)},
                                        {u"VerticalAlignment"_qs, vcentred}});
}

} // namespace

QList<StyleRule> ControlStyles::Rules()
{
    QList<StyleRule> rules;
    AddWindowAndText(rules);
    // Before the buttons, whose state rules recolour icons inside them.
    AddTracksBadgesAndSmallIcons(rules);
    AddCardsAndLists(rules);
    AddDialogButtons(rules);
    AddNavigationAndCaptionButtons(rules);
    AddToolButtons(rules);
    AddIcons(rules);
    AddToolOptions(rules);
    AddWorkspaceControls(rules);
    AddSegments(rules);
    return rules;
}

} // namespace Ostrane::Themes
