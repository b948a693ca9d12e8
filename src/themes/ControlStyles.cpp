#include "themes/ControlStyles.h"

#include "themes/CornerRadius.h"

#include <QBrush>
#include <QColor>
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
    // after the pointer states and hold while hovered or pressed.
    rules << Rule(button, {}, {{QStringLiteral("Background"), Resource(QStringLiteral("OztButtonHoverBrush"))}},
                  {QStringLiteral("pointerover")});
    rules << Rule(button, {}, {{QStringLiteral("Background"), Resource(QStringLiteral("OztButtonPressedBrush"))}},
                  {QStringLiteral("pressed")});
    for (const QString& kind : {QStringLiteral("tool"), QStringLiteral("toolIcon")}) {
        rules << Rule(button, {kind, QStringLiteral("outlined")},
                      {{QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                       {QStringLiteral("BorderThickness"), StyleValue::Of(1.0)}});
        rules << Rule(button, {kind, QStringLiteral("active")},
                      {{QStringLiteral("Background"), Resource(QStringLiteral("OztButtonPressedBrush"))},
                       {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztAccentBrush"))},
                       {QStringLiteral("BorderThickness"), StyleValue::Of(2.0)}});
    }
    rules << Rule(button, {QStringLiteral("toolIcon")},
                  {{QStringLiteral("Opacity"), StyleValue::Of(0.35)},
                   {QStringLiteral("Cursor"), StyleValue::Of(static_cast<int>(Qt::ArrowCursor))},
                   {QStringLiteral("Background"), Transparent()}},
                  {QStringLiteral("disabled")});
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
                      {{QStringLiteral("Background"), Resource(QStringLiteral("OztPreviewStageHoverBrush"))}}, {state});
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
    rules << Rule(QStringLiteral("Slider"), {QStringLiteral("compactSlider")},
                  {{QStringLiteral("Height"), StyleValue::Of(28.0)},
                   {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                   {QStringLiteral("SliderTrackTapBehavior.MoveToPoint"), StyleValue::Of(true)}});
    rules << Rule(QStringLiteral("TextBlock"), {QStringLiteral("secondary")},
                  {{QStringLiteral("Foreground"), Resource(QStringLiteral("OztTextSecondaryBrush"))}});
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
    const QString button = QStringLiteral("Button");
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
    rules << Rule(button, {QStringLiteral("primary")},
                  {
                      {QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0xFF797EFE)))},
                      {QStringLiteral("Foreground"), StyleValue::Of(QBrush(QColor::fromRgba(0xFFFFFFFF)))},
                      {QStringLiteral("BorderThickness"), StyleValue::Of(0.0)},
                      {QStringLiteral("FontSize"), StyleValue::Of(13.5)},
                      {QStringLiteral("CornerRadius"), Radius(6)},
                      {QStringLiteral("Height"), StyleValue::Of(32.0)},
                      {QStringLiteral("Padding"), Margins(14, 0, 14, 0)},
                  });
    rules << Rule(button, {QStringLiteral("primary")},
                  {{QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0xFF8E93FF)))}},
                  {QStringLiteral("pointerover")});
    rules << Rule(button, {QStringLiteral("secondary")},
                  {
                      {QStringLiteral("Background"), Transparent()},
                      {QStringLiteral("Foreground"), Resource(QStringLiteral("OztTextPrimaryBrush"))},
                      {QStringLiteral("BorderBrush"), Resource(QStringLiteral("OztBorderBrush"))},
                      {QStringLiteral("BorderThickness"), StyleValue::Of(1.0)},
                      {QStringLiteral("FontSize"), StyleValue::Of(13.5)},
                      {QStringLiteral("CornerRadius"), Radius(6)},
                      {QStringLiteral("Height"), StyleValue::Of(32.0)},
                      {QStringLiteral("Padding"), Margins(14, 0, 14, 0)},
                  });
}

} // namespace

QList<StyleRule> ControlStyles::Rules()
{
    QList<StyleRule> rules;
    AddToolButtons(rules);
    AddIcons(rules);
    AddToolOptions(rules);
    AddWorkspaceControls(rules);
    return rules;
}

} // namespace Ostrane::Themes
