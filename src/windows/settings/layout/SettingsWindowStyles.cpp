#include "windows/settings/layout/SettingsWindowStyles.h"

#include "controls/LayoutProperties.h"
#include "themes/BoxShadow.h"
#include "themes/ControlResources.h"
#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QEasingCurve>
#include <QFont>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

namespace Ostrane::Windows {

namespace {

using namespace Themes::StyleRuleBuilders;
using Themes::StyleRule;
using Themes::StyleValue;
using Place = Controls::LayoutProperties::Alignment;

StyleRule Rule(QStringView selector, Setters setters)
{
    return StyleRule::Of(selector, std::move(setters));
}

StyleValue Flag(bool value)
{
    return StyleValue::Of(value);
}

StyleValue Whole(int value)
{
    return StyleValue::Of(value);
}

StyleValue Weight(QFont::Weight weight)
{
    return Number(weight);
}

StyleValue Brush(QRgb argb)
{
    return StyleValue::Of(QBrush(QColor::fromRgba(argb)));
}

StyleValue White()
{
    return Brush(0xFFFFFFFF);
}

// Where a panel places the element in its slot.
StyleValue Placed(Place alignment)
{
    return StyleValue::Of(static_cast<int>(alignment));
}

// How a control places its own content.
StyleValue ContentAt(Qt::Alignment alignment)
{
    return StyleValue::Of(static_cast<int>(alignment));
}

StyleValue CursorOf(Qt::CursorShape shape)
{
    return StyleValue::Of(static_cast<int>(shape));
}

StyleValue Translate(double x, double y)
{
    return StyleValue::Of(QPointF(x, y));
}

StyleValue Transitions(QVariantMap durations)
{
    return StyleValue::Of(std::move(durations));
}

// A rule's null transitions: nothing animates.
StyleValue NoTransitions()
{
    return StyleValue::Of(QVariantMap());
}

StyleValue Uniformly()
{
    return Text("Uniform");
}

StyleValue Wrap()
{
    return Text("Wrap");
}

StyleValue Shadows(Controls::BoxShadows shadows)
{
    return StyleValue::Of(QVariant::fromValue(std::move(shadows)));
}

// A static reference into the workspace resources, resolved once.
StyleValue StaticShadow(const char* key)
{
    const auto shadows =
        Themes::ThemeResolver::Instance().ResolveBoxShadows(QString::fromLatin1(key), Themes::ThemeScope::Workspace);
    return Shadows(shadows.value_or(Controls::BoxShadows()));
}

StyleValue StaticTemplate(const char* key)
{
    return StyleValue::Of(QVariant::fromValue(Themes::ControlResources::Instance().Template(QString::fromLatin1(key))));
}

void AddCardsRowsAndStatus(QList<StyleRule>& rules)
{
    rules << Rule(u"TextBlock.cardTitle", {{u"FontSize"_qs, Number(13.5)},
                                           {u"FontWeight"_qs, Weight(QFont::DemiBold)},
                                           {u"Foreground"_qs, Key("OztCardTitleBrush")},
                                           {u"Margin"_qs, Margins(0, 0, 0, 12)}});
    rules << Rule(u"Button.keycap.conflict", {{u"Background"_qs, Key("OztDangerBgBrush")},
                                              {u"BorderBrush"_qs, Key("OztDangerBrush")},
                                              {u"Foreground"_qs, Key("OztDangerBrush")},
                                              {u"FontWeight"_qs, Weight(QFont::Bold)}});
    rules << Rule(u"Button.keycap.conflict /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.keycap.conflict /template/ ContentPresenter#PART_ContinuousPresenter",
                  {{u"Background"_qs, Key("OztDangerBgBrush")},
                   {u"BorderBrush"_qs, Key("OztDangerBrush")},
                   {u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"Border.guideBox", {{u"Background"_qs, Key("OztTitleBarBrush")},
                                       {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                       {u"BorderThickness"_qs, Number(1)},
                                       {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                       {u"Padding"_qs, Margins(14, 10, 14, 10)}});
    rules << Rule(u"Button.apiKeyEntry", {{u"Background"_qs, Key("OztBadgeBgBrush")},
                                          {u"Foreground"_qs, Key("OztBadgeTextBrush")},
                                          {u"FontSize"_qs, Number(13)},
                                          {u"FontWeight"_qs, Weight(QFont::Medium)},
                                          {u"BorderThickness"_qs, Number(0)},
                                          {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                          {u"Height"_qs, Number(28)},
                                          {u"MinHeight"_qs, Number(28)},
                                          {u"MaxHeight"_qs, Number(28)},
                                          {u"Padding"_qs, Margins(10, 0, 10, 0)},
                                          {u"Cursor"_qs, Hand()},
                                          {u"HorizontalAlignment"_qs, Placed(Place::Start)},
                                          {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"Button.apiKeyEntry /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.apiKeyEntry /template/ ContentPresenter#PART_ContinuousPresenter",
                  {{u"Background"_qs, Key("OztBadgeBgBrush")},
                   {u"Foreground"_qs, Key("OztBadgeTextBrush")},
                   {u"BorderThickness"_qs, Number(0)}});
    rules << Rule(u"Button.apiKeyEntry:pointerover /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.apiKeyEntry:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
                  {{u"Background"_qs, Key("OztBadgeBgHoverBrush")}});
    rules << Rule(u"Path.apiKeyEntryIcon", {{u"Width"_qs, Number(13)},
                                            {u"Height"_qs, Number(13)},
                                            {u"Stretch"_qs, Uniformly()},
                                            {u"Fill"_qs, Key("OztBadgeTextBrush")},
                                            {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"StackPanel.translateStatus > TextBlock",
                  {{u"FontSize"_qs, Number(13)}, {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"StackPanel.translateStatus > Path", {{u"Width"_qs, Number(14)},
                                                         {u"Height"_qs, Number(14)},
                                                         {u"Stretch"_qs, Uniformly()},
                                                         {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"StackPanel.translateStatus.ok > TextBlock", {{u"Foreground"_qs, Key("OztBadgeTextBrush")}});
    rules << Rule(u"StackPanel.translateStatus.ok > Path", {{u"Fill"_qs, Key("OztBadgeTextBrush")}});
    rules << Rule(u"StackPanel.translateStatus.err > TextBlock", {{u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"StackPanel.translateStatus.err > Path", {{u"Fill"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"Border.providerBadge", {{u"Background"_qs, Key("OztBadgeBgBrush")},
                                            {u"CornerRadius"_qs, Key("OztRadiusSmall")},
                                            {u"Padding"_qs, Margins(6, 1.5, 6, 1.5)},
                                            {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"TextBlock.providerBadgeText", {{u"FontSize"_qs, Number(11)},
                                                   {u"FontWeight"_qs, Weight(QFont::Medium)},
                                                   {u"Foreground"_qs, Key("OztBadgeTextBrush")}});
    rules << Rule(u"Path.providerDetailIcon", {{u"Width"_qs, Number(13)},
                                               {u"Height"_qs, Number(13)},
                                               {u"Stretch"_qs, Uniformly()},
                                               {u"Fill"_qs, Key("OztTextMutedBrush")},
                                               {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"TextBlock.providerDetailText", {{u"FontSize"_qs, Number(12)},
                                                    {u"Foreground"_qs, Key("OztTextMutedBrush")},
                                                    {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"Grid.fieldRow", {{u"MinHeight"_qs, Number(44)}});
    rules << Rule(u"Border.recPresetItem", {{u"Background"_qs, Key("OztRowBgBrush")},
                                            {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                            {u"BorderThickness"_qs, Number(1)},
                                            {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                            {u"Padding"_qs, Margins(10, 7, 10, 7)},
                                            {u"MinHeight"_qs, Number(34)}});
    rules << Rule(u"Border.recPresetItem:pointerover",
                  {{u"Background"_qs, Key("OztRowHoverBgBrush")}, {u"BorderBrush"_qs, Key("OztBorderBrush")}});
    rules << Rule(u"TextBlock.recStatVal", {{u"FontSize"_qs, Number(13.5)},
                                            {u"FontWeight"_qs, Weight(QFont::DemiBold)},
                                            {u"Foreground"_qs, Key("OztTextPrimaryBrush")}});
    rules << Rule(u"TextBlock.recStatCap",
                  {{u"FontSize"_qs, Number(11)}, {u"Foreground"_qs, Key("OztTextTertiaryBrush")}});
    rules << Rule(u"Border.hotkeyRow", {{u"Background"_qs, Key("OztRowBgBrush")},
                                        {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                        {u"BorderThickness"_qs, Number(1)},
                                        {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                        {u"Padding"_qs, Margins(10, 8, 10, 8)},
                                        {u"Margin"_qs, Margins(0, 0, 0, 5)}});
    rules << Rule(u"Border.hotkeyRow:pointerover",
                  {{u"Background"_qs, Key("OztRowHoverBgBrush")}, {u"BorderBrush"_qs, Key("OztBorderBrush")}});
    rules << Rule(u"Border.hotkeyMatrix", {{u"Background"_qs, Key("OztCardFillBrush")},
                                           {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                           {u"BorderThickness"_qs, Number(1)},
                                           {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                           {u"ClipToBounds"_qs, Flag(true)}});
    rules << Rule(u"Border.hotkeyMatrixCol",
                  {{u"BorderBrush"_qs, Key("OztSoftBorderBrush")}, {u"BorderThickness"_qs, Margins(1, 0, 0, 0)}});
    rules << Rule(u"Border.hotkeyMatrixHead", {{u"Background"_qs, Key("OztRowBgBrush")},
                                               {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                               {u"BorderThickness"_qs, Margins(0, 0, 0, 1)},
                                               {u"Padding"_qs, Margins(12, 5, 12, 5)}});
    rules << Rule(u"TextBlock.hotkeyMatrixHeadText", {{u"FontSize"_qs, Number(13.5)},
                                                      {u"FontWeight"_qs, Weight(QFont::DemiBold)},
                                                      {u"Foreground"_qs, Key("OztTextSecondaryBrush")}});
    rules << Rule(u"Border.hotkeyMatrixRow", {{u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                              {u"BorderThickness"_qs, Margins(0, 0, 0, 1)},
                                              {u"Background"_qs, Transparent()}});
    rules << Rule(u"Border.hotkeyMatrixRow:pointerover", {{u"Background"_qs, Key("OztRowHoverBgBrush")}});
    rules << Rule(u"Border.hotkeyMatrixRow.last", {{u"BorderThickness"_qs, Number(0)}});
    rules << Rule(u"TextBlock.cardDesc", {{u"Foreground"_qs, Key("OztTextTertiaryBrush")},
                                          {u"FontSize"_qs, Number(12)},
                                          {u"TextWrapping"_qs, Wrap()},
                                          {u"Margin"_qs, Margins(0, 0, 0, 10)}});
    rules << Rule(u"Ellipse.statusDot", {{u"Fill"_qs, Key("OztTextTertiaryBrush")}});
    rules << Rule(u"Ellipse.statusDot.on", {{u"Fill"_qs, Key("OztOkBrush")}});
    rules << Rule(u"Border.statusPill", {{u"CornerRadius"_qs, Key("OztRadiusControl")},
                                         {u"Padding"_qs, Margins(9, 2, 9, 2)},
                                         {u"VerticalAlignment"_qs, Placed(Place::Center)},
                                         {u"Background"_qs, Key("OztRowBgBrush")},
                                         {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                         {u"BorderThickness"_qs, Number(1)}});
    rules << Rule(u"Border.statusPill TextBlock", {{u"FontSize"_qs, Number(11)},
                                                   {u"FontWeight"_qs, Weight(QFont::Medium)},
                                                   {u"Foreground"_qs, Key("OztTextSecondaryBrush")}});
    rules << Rule(u"Border.statusPill.ok",
                  {{u"Background"_qs, Key("OztOkBgBrush")}, {u"BorderBrush"_qs, Key("OztOkBorderBrush")}});
    rules << Rule(u"Border.statusPill.ok TextBlock", {{u"Foreground"_qs, Key("OztOkBrush")}});
    rules << Rule(u"Border.statusPill.bad",
                  {{u"Background"_qs, Key("OztDangerBgBrush")}, {u"BorderBrush"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"Border.statusPill.bad TextBlock", {{u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"Border.statusPill.busy",
                  {{u"Background"_qs, Key("OztAccentBrush")}, {u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Border.statusPill.busy TextBlock", {{u"Foreground"_qs, Key("OztStatusTextBrush")}});
    rules << Rule(u"Border.dlTrack", {{u"Height"_qs, Number(6)},
                                      {u"CornerRadius"_qs, Key("OztRadiusSmall")},
                                      {u"ClipToBounds"_qs, Flag(true)},
                                      {u"Background"_qs, Key("OztRowBgBrush")},
                                      {u"HorizontalAlignment"_qs, Placed(Place::Stretch)},
                                      {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"Border.dlFill", {{u"Height"_qs, Number(6)},
                                     {u"CornerRadius"_qs, Key("OztRadiusSmall")},
                                     {u"Background"_qs, Key("OztAccentBrush")},
                                     {u"HorizontalAlignment"_qs, Placed(Place::Start)}});
    rules << Rule(u"TextBlock.groupLabel", {{u"FontSize"_qs, Number(13.5)},
                                            {u"FontWeight"_qs, Weight(QFont::DemiBold)},
                                            {u"Foreground"_qs, Key("OztSubTitleBrush")},
                                            {u"Margin"_qs, Margins(2, 10, 0, 6)}});
    rules << Rule(u"TextBlock.hintRow", {{u"FontSize"_qs, Number(12)},
                                         {u"Foreground"_qs, Key("OztTextTertiaryBrush")},
                                         {u"TextWrapping"_qs, Wrap()},
                                         {u"Margin"_qs, Margins(4, 8, 0, 0)}});
}

void AddPoolAndPreview(QList<StyleRule>& rules)
{
    rules << Rule(u"Border.toolbarItem", {{u"Background"_qs, Key("OztInputBgBrush")},
                                          {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                          {u"BorderThickness"_qs, Number(1)},
                                          {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                          {u"Height"_qs, Number(28)},
                                          {u"MinHeight"_qs, Number(28)},
                                          {u"Padding"_qs, Margins(7, 0, 7, 0)},
                                          {u"VerticalAlignment"_qs, Placed(Place::Center)},
                                          {u"Cursor"_qs, CursorOf(Qt::SizeAllCursor)}});
    rules << Rule(u"Border.toolbarItem:pointerover", {{u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Border.toolbarItem.dragging", {{u"Opacity"_qs, Number(0.4)}});
    rules << Rule(u"Border.toolbarItem.inactive",
                  {{u"Opacity"_qs, Number(0.38)}, {u"Cursor"_qs, CursorOf(Qt::ArrowCursor)}});
    rules << Rule(u"Path.tbFill", {{u"Fill"_qs, Key("OztIconBrush")}});
    rules << Rule(u"Path.tbStroke", {{u"Stroke"_qs, Key("OztIconBrush")},
                                     {u"StrokeThickness"_qs, Number(1.8)},
                                     {u"StrokeLineCap"_qs, Whole(Qt::RoundCap)},
                                     {u"StrokeJoin"_qs, Whole(Qt::RoundJoin)}});
    rules << Rule(u"Border.tbDividerV", {{u"Background"_qs, Key("OztSeparatorBrush")}});
    rules << Rule(u"Button.simIcon", {{u"Width"_qs, Number(26)},
                                      {u"Height"_qs, Number(26)},
                                      {u"MinWidth"_qs, Number(0)},
                                      {u"MinHeight"_qs, Number(0)},
                                      {u"Padding"_qs, Uniform(0)},
                                      {u"Margin"_qs, Margins(3, 0, 3, 0)},
                                      {u"Background"_qs, Transparent()},
                                      {u"BorderBrush"_qs, Transparent()},
                                      {u"BorderThickness"_qs, Number(0)},
                                      {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                      {u"Foreground"_qs, Key("OztIconBrush")},
                                      {u"VerticalAlignment"_qs, Placed(Place::Center)},
                                      {u"HorizontalContentAlignment"_qs, ContentAt(Qt::AlignHCenter)},
                                      {u"VerticalContentAlignment"_qs, ContentAt(Qt::AlignVCenter)}});
    rules << Rule(u"Border.toolbarHit", {{u"Background"_qs, Transparent()},
                                         {u"Width"_qs, Number(9)},
                                         {u"VerticalAlignment"_qs, Placed(Place::Center)},
                                         {u"Cursor"_qs, CursorOf(Qt::SizeAllCursor)}});
    rules << Rule(u"Button.dragging", {{u"Opacity"_qs, Number(0.4)}});
    rules << Rule(u"StackPanel.toolbarPreviewGroup.dragging", {{u"Opacity"_qs, Number(0.4)}});
    rules << Rule(u"Border.toolbarHit.dragging", {{u"Opacity"_qs, Number(0.35)}});
}

void AddGroupCards(QList<StyleRule>& rules)
{
    rules << Rule(u"Border.tbGroupCard", {{u"Background"_qs, Key("OztInputBgBrush")},
                                          {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                          {u"BorderThickness"_qs, Number(1)},
                                          {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                          {u"Padding"_qs, Margins(10, 8, 10, 8)}});
    rules << Rule(u"Border.tbGroupCard.dropOver",
                  {{u"BorderBrush"_qs, Key("OztAccentBrush")}, {u"BorderThickness"_qs, Number(1.5)}});
    rules << Rule(u"Border.tbGroupCard.off", {{u"Opacity"_qs, Number(0.62)}});
    rules << Rule(u"Rectangle.tbGroupDash", {{u"IsHitTestVisible"_qs, Flag(false)},
                                             {u"Stroke"_qs, Key("OztAccentBrush")},
                                             {u"StrokeThickness"_qs, Number(1)},
                                             {u"StrokeDashArray"_qs, StyleValue::Of(QVariantList{3.0, 2.0})},
                                             {u"RadiusX"_qs, Number(8)},
                                             {u"RadiusY"_qs, Number(8)}});
    rules << Rule(u"Rectangle.tbGroupDash.active", {{u"StrokeThickness"_qs, Number(2)}});
    rules << Rule(u"Button.tbGrip", {{u"Background"_qs, Key("OztPanelBrush")},
                                     {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                     {u"BorderThickness"_qs, Number(1)},
                                     {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                     {u"Padding"_qs, Margins(5, 0, 5, 0)},
                                     {u"Height"_qs, Number(32)},
                                     {u"Cursor"_qs, CursorOf(Qt::SizeAllCursor)}});
    rules << Rule(u"Button.tbGrip:pointerover", {{u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Button.tbGrip:disabled",
                  {{u"Opacity"_qs, Number(0.45)}, {u"Cursor"_qs, CursorOf(Qt::ArrowCursor)}});
    rules << Rule(u"Button.tbGrip:disabled /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.tbGrip:disabled /template/ ContentPresenter#PART_ContinuousPresenter",
                  {{u"Background"_qs, Key("OztPanelBrush")}});
    rules << Rule(u"Button.tbGroupNew", {{u"Background"_qs, Transparent()},
                                         {u"BorderThickness"_qs, Number(0)},
                                         {u"Padding"_qs, Uniform(0)},
                                         {u"MinWidth"_qs, Number(0)},
                                         {u"MinHeight"_qs, Number(0)},
                                         {u"Height"_qs, Automatic()},
                                         {u"HorizontalAlignment"_qs, Placed(Place::Stretch)},
                                         {u"VerticalAlignment"_qs, Placed(Place::Stretch)},
                                         {u"Foreground"_qs, Key("OztTextTertiaryBrush")},
                                         {u"FontSize"_qs, Number(13.5)},
                                         {u"Cursor"_qs, Hand()},
                                         {u"HorizontalContentAlignment"_qs, ContentAt(Qt::AlignHCenter)},
                                         {u"VerticalContentAlignment"_qs, ContentAt(Qt::AlignVCenter)}});
    rules << Rule(u"Button.tbGroupNew:pointerover", {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Button.tbGroupNew.active", {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Border#ToolbarGroupsArea.dropHint", {{u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Grid#ToolbarGroupEmpty.active Rectangle.tbGroupDash", {{u"StrokeThickness"_qs, Number(2)}});
    rules << Rule(u"Grid#ToolbarGroupEmpty.active TextBlock", {{u"Foreground"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Border.tbGroupRow", {{u"Background"_qs, Key("OztPanelBrush")},
                                         {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                         {u"BorderThickness"_qs, Number(1)},
                                         {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                         {u"Padding"_qs, Uniform(2)},
                                         {u"MinHeight"_qs, Number(32)}});
    rules << Rule(u"Border.tbGroupRow:pointerover", {{u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Border.tbGroupRow.over",
                  {{u"BorderBrush"_qs, Key("OztAccentBrush")}, {u"BorderThickness"_qs, Number(2)}});
    rules << Rule(u"Path.tbChevron", {{u"Fill"_qs, Key("OztIconBrush")}, {u"IsHitTestVisible"_qs, Flag(false)}});
}

void AddSelectionPreview(QList<StyleRule>& rules)
{
    rules << Rule(u"Border.previewStage", {{u"Background"_qs, Key("OztPreviewStageBrush")},
                                           {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                           {u"BorderThickness"_qs, Number(1)},
                                           {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                           {u"ClipToBounds"_qs, Flag(true)}});
    rules << Rule(u"Rectangle.previewMask", {{u"Fill"_qs, Key("OztPreviewMaskBrush")}});
    rules << Rule(
        u"Rectangle.previewContent",
        {{u"Fill"_qs, Key("OztPreviewContentBrush")}, {u"RadiusX"_qs, Number(4)}, {u"RadiusY"_qs, Number(4)}});
    rules << Rule(u"Border.previewHandle", {{u"Width"_qs, Number(7)},
                                            {u"Height"_qs, Number(7)},
                                            {u"Background"_qs, White()},
                                            {u"BorderBrush"_qs, Key("OztPreviewMaskBrush")},
                                            {u"BorderThickness"_qs, Number(1)},
                                            {u"CornerRadius"_qs, Key("OztRadiusSmall")},
                                            {u"IsHitTestVisible"_qs, Flag(false)}});
    rules << Rule(u"Border.previewSizeTag", {{u"Background"_qs, Key("OztPanelBrush")},
                                             {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                             {u"BorderThickness"_qs, Number(1)},
                                             {u"CornerRadius"_qs, Key("OztRadiusSmall")},
                                             {u"Padding"_qs, Margins(7, 2, 7, 2)},
                                             {u"IsHitTestVisible"_qs, Flag(false)}});
    rules << Rule(u"TextBlock.previewSizeText",
                  {{u"FontSize"_qs, Number(11)}, {u"Foreground"_qs, Key("OztTextSecondaryBrush")}});
}

// A tile's two-pixel ring on its presenter.
Setters Ring(const char* brush)
{
    return {{u"Background"_qs, Transparent()},
            {u"BorderBrush"_qs, Key(brush)},
            {u"BorderThickness"_qs, Number(2)},
            {u"CornerRadius"_qs, Key("OztRadiusControl")}};
}

void AddColourTiles(QList<StyleRule>& rules)
{
    rules << Rule(u"Button.colorTile", {{u"Template"_qs, StaticTemplate("OztToolbarButtonTemplate")},
                                        {u"Width"_qs, Number(32)},
                                        {u"Height"_qs, Number(32)},
                                        {u"MinWidth"_qs, Number(32)},
                                        {u"MinHeight"_qs, Number(32)},
                                        {u"Padding"_qs, Uniform(0)},
                                        {u"Background"_qs, Transparent()},
                                        {u"BorderBrush"_qs, Transparent()},
                                        {u"BorderThickness"_qs, Number(2)},
                                        {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                        {u"Cursor"_qs, Hand()},
                                        {u"Focusable"_qs, Flag(false)},
                                        {u"VerticalAlignment"_qs, Placed(Place::Center)},
                                        {u"HorizontalContentAlignment"_qs, ContentAt(Qt::AlignHCenter)},
                                        {u"VerticalContentAlignment"_qs, ContentAt(Qt::AlignVCenter)}});
    rules << Rule(u"Button.colorTile:pointerover /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.colorTile:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
                  Ring("OztBorderBrush"));
    rules << Rule(u"Button.colorTile.active", {{u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"Button.colorTile.active /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.colorTile.active /template/ ContentPresenter#PART_ContinuousPresenter",
                  Ring("OztAccentBrush"));
    rules << Rule(u"Button.colorTile.active:pointerover /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.colorTile.active:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
                  Ring("OztAccentBrush"));
    rules << Rule(u"Border.colorTileFill", {{u"Width"_qs, Number(24)},
                                            {u"Height"_qs, Number(24)},
                                            {u"CornerRadius"_qs, Key("OztRadiusSegmentInner")},
                                            {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                            {u"BorderThickness"_qs, Number(1)}});
    rules << Rule(
        u"Border.colorTileRainbow",
        {{u"Width"_qs, Number(24)}, {u"Height"_qs, Number(24)}, {u"CornerRadius"_qs, Key("OztRadiusSegmentInner")}});
    rules << Rule(u"Border.colorTileRainbowPreview", {{u"Width"_qs, Number(18)},
                                                      {u"Height"_qs, Number(18)},
                                                      {u"CornerRadius"_qs, Key("OztRadiusSmall")},
                                                      {u"BorderBrush"_qs, White()},
                                                      {u"BorderThickness"_qs, Number(1)},
                                                      {u"HorizontalAlignment"_qs, Placed(Place::Center)},
                                                      {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"TextBox.hexInput",
                  {{u"MinWidth"_qs, Number(96)},
                   {u"Height"_qs, Number(32)},
                   {u"MinHeight"_qs, Number(32)},
                   {u"MaxHeight"_qs, Number(32)},
                   {u"CornerRadius"_qs, Key("OztRadiusControl")},
                   {u"FontSize"_qs, Number(13.5)},
                   {u"Padding"_qs, Margins(8, 0, 8, 0)},
                   {u"TextAlignment"_qs, ContentAt(Qt::AlignHCenter)},
                   {u"VerticalContentAlignment"_qs, ContentAt(Qt::AlignVCenter)},
                   {u"FontFamily"_qs, Text("Consolas, 'Cascadia Code', monospace")},
                   {u"Foreground"_qs, Key("OztTextSecondaryBrush")},
                   {u"CaretBrush"_qs, Key("OztAccentBrush")},
                   {u"SelectionBrush"_qs, Brush(0x80797EFE)},
                   {u"ToolTip.Tip"_qs, Text("输入十六进制色值（#RRGGBB 或 #AARRGGBB），回车生效")}});
}

void AddOverlayAndOverview(QList<StyleRule>& rules)
{
    rules << Rule(u"Border.confirmOverlay",
                  {{u"Background"_qs, Brush(0x73000000)}, {u"IsVisible"_qs, Flag(false)}, {u"ZIndex"_qs, Whole(200)}});
    rules << Rule(u"Border.confirmCard", {{u"Background"_qs, Key("OztPanelBrush")},
                                          {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                          {u"BorderThickness"_qs, Number(1)},
                                          {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                          {u"Padding"_qs, Margins(24, 20, 24, 20)},
                                          {u"MinWidth"_qs, Number(380)},
                                          {u"BoxShadow"_qs, Shadows({{0, 12, 32, 0, QColor::fromRgba(0x40000000)}})}});
    rules << Rule(u"Border.overviewCard",
                  {{u"Background"_qs, Key("OztCardFillBrush")},
                   {u"BorderBrush"_qs, Key("OztCardBorderBrush")},
                   {u"BorderThickness"_qs, Number(1)},
                   {u"CornerRadius"_qs, Key("OztRadiusCard")},
                   {u"Padding"_qs, Uniform(20)},
                   {u"BoxShadow"_qs, StaticShadow("OztWorkspaceCardShadow")},
                   {u"RenderTransform"_qs, Translate(0, 0)},
                   {u"Transitions"_qs, Transitions({{u"RenderTransform"_qs, 200},
                                                    {u"RenderTransform.Easing"_qs, int(QEasingCurve::OutCubic)},
                                                    {u"BorderBrush"_qs, 150}})}});
    rules << Rule(u"Border.overviewCard:pointerover", {{u"RenderTransform"_qs, Translate(0, -2)},
                                                       {u"BorderBrush"_qs, Key("OztBorderBrush")},
                                                       {u"BoxShadow"_qs, StaticShadow("OztWorkspaceSidebarShadow")}});
    rules << Rule(u"Window.reduceMotion Border.overviewCard",
                  {{u"Transitions"_qs, NoTransitions()}, {u"RenderTransform"_qs, Translate(0, 0)}});
    rules << Rule(u"Border.overviewDependency", {{u"Background"_qs, Key("OztInputBgBrush")},
                                                 {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                                 {u"BorderThickness"_qs, Number(1)},
                                                 {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                                 {u"Padding"_qs, Margins(12, 10, 12, 10)}});
    rules << Rule(u"TextBlock.overviewHeading", {{u"Height"_qs, Number(20)},
                                                 {u"LineHeight"_qs, Number(20)},
                                                 {u"Margin"_qs, Uniform(0)},
                                                 {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"TextBlock.overviewMetric",
                  {{u"FontSize"_qs, Number(24)}, {u"FontWeight"_qs, Weight(QFont::DemiBold)}});
    rules << Rule(
        u"TextBlock.overviewDetail",
        {{u"FontSize"_qs, Number(12)}, {u"Foreground"_qs, Key("OztTextSecondaryBrush")}, {u"TextWrapping"_qs, Wrap()}});
    rules << Rule(u"TextBlock.overviewDetail.ready", {{u"Foreground"_qs, Key("OztOkBrush")}});
    rules << Rule(u"TextBlock.overviewDetail.busy", {{u"Foreground"_qs, Key("OztWorkspaceBrandTextBrush")}});
    rules << Rule(u"TextBlock.overviewDetail.error", {{u"Foreground"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"Border.overviewWelcome.day > Grid > StackPanel > TextBlock",
                  {{u"Foreground"_qs, Key("OztSkyDayTextBrush")}});
    rules << Rule(u"Border.overviewWelcome.dusk > Grid > StackPanel > TextBlock",
                  {{u"Foreground"_qs, Key("OztSkyDuskTextBrush")}});
    rules << Rule(u"Border.overviewWelcome.night > Grid > StackPanel > TextBlock",
                  {{u"Foreground"_qs, Key("OztSkyNightTextBrush")}});
}

void AddStatusSearchRowsAndSidebar(QList<StyleRule>& rules)
{
    rules << Rule(u"Border.statusBar", {{u"Background"_qs, Transparent()},
                                        {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                        {u"BoxShadow"_qs, Key("OztShadowOverlay")},
                                        {u"Transitions"_qs, Transitions({{u"Opacity"_qs, 150}})}});
    rules << Rule(u"Window.reduceMotion Border.statusBar", {{u"Transitions"_qs, NoTransitions()}});
    rules << Rule(u"Border.statusSurface", {{u"Background"_qs, Key("OztMenuBackgroundBrush")},
                                            {u"BorderBrush"_qs, Key("OztMenuBorderBrush")},
                                            {u"BorderThickness"_qs, Number(1)},
                                            {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                            {u"Padding"_qs, Margins(14, 12, 14, 12)}});
    rules << Rule(u"Border.statusBar.error Border.statusSurface",
                  {{u"Background"_qs, Key("OztDangerBgBrush")}, {u"BorderBrush"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"TextBlock.statusBarText", {{u"FontSize"_qs, Number(13)},
                                               {u"FontWeight"_qs, Weight(QFont::Normal)},
                                               {u"Foreground"_qs, Key("OztTextPrimaryBrush")},
                                               {u"VerticalAlignment"_qs, Placed(Place::Center)},
                                               {u"TextWrapping"_qs, Wrap()}});
    rules << Rule(u"Path.statusBarIcon", {{u"Width"_qs, Number(16)},
                                          {u"Height"_qs, Number(16)},
                                          {u"Stretch"_qs, Uniformly()},
                                          {u"Fill"_qs, Key("OztWorkspaceBrandTextBrush")},
                                          {u"VerticalAlignment"_qs, Placed(Place::Start)},
                                          {u"Margin"_qs, Margins(0, 2, 10, 0)}});
    rules << Rule(u"Border.statusBar.error Path.statusBarIcon", {{u"Fill"_qs, Key("OztDangerBrush")}});
    rules << Rule(u"Button.statusClose", {{u"Width"_qs, Number(22)},
                                          {u"Height"_qs, Number(22)},
                                          {u"Padding"_qs, Uniform(0)},
                                          {u"Margin"_qs, Margins(12, 0, 0, 0)},
                                          {u"Background"_qs, Transparent()},
                                          {u"BorderThickness"_qs, Number(0)},
                                          {u"CornerRadius"_qs, Key("OztRadiusSmall")},
                                          {u"Foreground"_qs, Key("OztTextMutedBrush")},
                                          {u"VerticalAlignment"_qs, Placed(Place::Start)},
                                          {u"Cursor"_qs, Hand()},
                                          {u"HorizontalContentAlignment"_qs, ContentAt(Qt::AlignHCenter)},
                                          {u"VerticalContentAlignment"_qs, ContentAt(Qt::AlignVCenter)}});
    rules << Rule(u"Button.statusClose:pointerover /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.statusClose:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
                  {{u"Background"_qs, Key("OztRowHoverBgBrush")}});
    rules << Rule(u"Button.statusClose:pressed /template/ ContentPresenter#PART_ContentPresenter, "
                  u"Button.statusClose:pressed /template/ ContentPresenter#PART_ContinuousPresenter",
                  {{u"Background"_qs, Key("OztChoicePressedBrush")}});
    for (const char16_t* selector :
         {u"Border.searchMatchFlash", u"Grid.searchMatchFlash", u"StackPanel.searchMatchFlash"})
        rules << Rule(selector, {{u"Background"_qs, Key("OztBadgeBgBrush")},
                                 {u"Transitions"_qs, Transitions({{u"Background"_qs, 250}})}});
    rules << Rule(u"Border.searchBox", {{u"Background"_qs, Key("OztInputBgBrush")},
                                        {u"CornerRadius"_qs, Key("OztRadiusControl")},
                                        {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                        {u"Transitions"_qs, Transitions({{u"BorderBrush"_qs, 150}})}});
    rules << Rule(u"Border.searchBox:pointerover", {{u"BorderBrush"_qs, Key("OztBorderBrush")}});
    rules << Rule(u"Border.searchBox:focus-within", {{u"BorderBrush"_qs, Key("OztAccentBrush")}});
    rules << Rule(u"TextBox.searchInput", {{u"MinHeight"_qs, Number(0)}});
    const Setters frameless = {{u"Background"_qs, Transparent()}, {u"BorderThickness"_qs, Number(0)}};
    rules << Rule(u"TextBox.searchInput:pointerover /template/ Border#PART_BorderElement", frameless);
    rules << Rule(u"TextBox.searchInput:focus /template/ Border#PART_BorderElement", frameless);
    rules << Rule(u"TextBox.searchInput:focus:pointerover /template/ Border#PART_BorderElement", frameless);
    rules << Rule(u"Grid.fieldRow > StackPanel.fieldInfo",
                  {{u"Margin"_qs, Margins(0, 0, 20, 0)}, {u"VerticalAlignment"_qs, Placed(Place::Center)}});
    rules << Rule(u"Grid.fieldRow > TextBlock.fieldLabel",
                  {{u"Margin"_qs, Margins(0, 0, 20, 0)}, {u"TextWrapping"_qs, Wrap()}});
    rules << Rule(u"TextBlock.settingsNavGroup", {{u"FontSize"_qs, Number(11)},
                                                  {u"Foreground"_qs, Key("OztTextMutedBrush")},
                                                  {u"Margin"_qs, Margins(12, 6, 0, 3)}});
    rules << Rule(u"Border.settingsSidebar", {{u"Background"_qs, Key("OztWorkspaceSidebarBrush")},
                                              {u"BorderBrush"_qs, Key("OztSoftBorderBrush")},
                                              {u"BorderThickness"_qs, Number(1)},
                                              {u"CornerRadius"_qs, Key("OztRadiusCard")},
                                              {u"BoxShadow"_qs, StaticShadow("OztWorkspaceSidebarShadow")}});
}

} // namespace

QList<Themes::StyleRule> SettingsWindowStyles::Rules()
{
    QList<StyleRule> rules;
    AddCardsRowsAndStatus(rules);
    AddPoolAndPreview(rules);
    AddGroupCards(rules);
    AddSelectionPreview(rules);
    AddColourTiles(rules);
    AddOverlayAndOverview(rules);
    AddStatusSearchRowsAndSidebar(rules);
    return rules;
}

void SettingsWindowStyles::IncludeInto(QWidget* window)
{
    Themes::ThemeStyles::Of(window).Add(Rules());
}

} // namespace Ostrane::Windows
