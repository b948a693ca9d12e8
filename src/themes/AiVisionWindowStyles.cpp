#include "themes/AiVisionWindowStyles.h"

#include "themes/StyleRuleBuilders.h"

#include <QBrush>
#include <QColor>
#include <QMarginsF>

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

const QString Background = QStringLiteral("Background");
const QString Foreground = QStringLiteral("Foreground");
const QString BorderBrush = QStringLiteral("BorderBrush");
const QString BorderThickness = QStringLiteral("BorderThickness");
const QString CornerRadius = QStringLiteral("CornerRadius");
const QString Padding = QStringLiteral("Padding");
const QString FontSize = QStringLiteral("FontSize");
const QString CursorSetter = QStringLiteral("Cursor");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString MinWidth = QStringLiteral("MinWidth");
const QString MinHeight = QStringLiteral("MinHeight");
const QString HorizontalContentAlignment = QStringLiteral("HorizontalContentAlignment");
const QString VerticalContentAlignment = QStringLiteral("VerticalContentAlignment");
const QString SelectionBrush = QStringLiteral("SelectionBrush");

void Add(QList<StyleRule>& rules, QStringView selector, Setters setters)
{
    rules << StyleRule::Of(selector, std::move(setters));
}

// "X /template/ (both presenters)": the plain button template's presenter
// and the continuous one of the toggles.
QString Presenters(const QString& control)
{
    return control + QStringLiteral(" /template/ ContentPresenter#PART_ContentPresenter, ") + control +
           QStringLiteral(" /template/ ContentPresenter#PART_ContinuousPresenter");
}

void AddPresenters(QList<StyleRule>& rules, const QString& control, Setters setters)
{
    rules << StyleRule::Of(Presenters(control), std::move(setters));
}

void AddPillsAndChips(QList<StyleRule>& rules)
{
    Add(rules, u"Button.quickPill",
        {{Background, Key("OztPanelBrush")},
         {Foreground, Key("OztTextSecondaryBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {FontSize, Number(12)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(10, 4, 10, 4)},
         {CursorSetter, Hand()}});
    AddPresenters(rules, QStringLiteral("Button.quickPill:pointerover"),
                  {{Background, Key("OztNavActiveBrush")},
                   {Foreground, Key("OztAccentBrush")},
                   {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"Button.chipGhost",
        {{Background, Transparent()},
         {Foreground, Key("OztTextSecondaryBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {FontSize, Number(11.5)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(10, 3, 10, 3)},
         {CursorSetter, Hand()}});
    AddPresenters(rules, QStringLiteral("Button.chipGhost:pointerover"),
                  {{Background, Key("OztNavActiveBrush")},
                   {Foreground, Key("OztAccentBrush")},
                   {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"Button.chipAccent",
        {{Background, Key("OztNavActiveBrush")},
         {Foreground, Key("OztCardTitleBrush")},
         {BorderBrush, Key("OztChatBubbleUserBorder")},
         {BorderThickness, Uniform(1)},
         {FontSize, Number(11.5)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(10, 3, 10, 3)},
         {CursorSetter, Hand()}});
    AddPresenters(rules, QStringLiteral("Button.chipAccent:pointerover"),
                  {{Background, Key("OztAccentSoftBrush")}, {BorderBrush, Key("OztCardTitleBrush")}});
}

void AddSendButton(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    Add(rules, u"Button.sendRound",
        {{Width, Number(28)},
         {Height, Number(28)},
         {MinWidth, Number(28)},
         {MinHeight, Number(28)},
         {Background, Key("OztAccentBrush")},
         {BorderThickness, Number(0)},
         {CornerRadius, Radius(14)},
         {Padding, Number(0)},
         {HorizontalContentAlignment, centred},
         {VerticalContentAlignment, centred},
         {CursorSetter, Hand()}});
    Add(rules, u"Button.sendRound /template/ ContentPresenter#PART_ContentPresenter",
        {{Background, Key("OztAccentBrush")},
         {CornerRadius, Radius(14)},
         {Padding, Number(0)},
         {HorizontalContentAlignment, centred},
         {VerticalContentAlignment, centred}});
    Add(rules, u"Button.sendRound:pointerover /template/ ContentPresenter#PART_ContentPresenter",
        {{Background, Key("OztAccentHoverBrush")}});
    Add(rules, u"Button.sendRound:pressed /template/ ContentPresenter#PART_ContentPresenter",
        {{Background, Key("OztAccentPressedBrush")}});
}

void AddWebChip(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    Add(rules, u"ToggleButton.webChip",
        {{Height, Number(28)},
         {MinHeight, Number(28)},
         {Background, Transparent()},
         {Foreground, Key("OztTextSecondaryBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(10, 0, 10, 0)},
         {FontSize, Number(12)},
         {CursorSetter, Hand()},
         {HorizontalContentAlignment, centred},
         {VerticalContentAlignment, centred}});
    Add(rules, u"ToggleButton.webChip /template/ ContentPresenter#PART_ContinuousPresenter",
        {{CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(10, 0, 10, 0)},
         {HorizontalContentAlignment, centred},
         {VerticalContentAlignment, centred}});
    Add(rules, u"ToggleButton.webChip:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Key("OztChatListBg")}, {BorderBrush, Key("OztBorderBrush")}});
    Add(rules, u"ToggleButton.webChip:checked",
        {{Background, Key("OztNavActiveBrush")},
         {Foreground, Key("OztCardTitleBrush")},
         {BorderBrush, Key("OztChatBubbleUserBorder")}});
    Add(rules, u"ToggleButton.webChip:checked /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Key("OztNavActiveBrush")}, {BorderBrush, Key("OztChatBubbleUserBorder")}});
    Add(rules, u"ToggleButton.webChip:checked:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Key("OztAccentSoftBrush")}, {BorderBrush, Key("OztCardTitleBrush")}});
    Add(rules, u"ToggleButton.webChip:checked Path", {{QStringLiteral("Fill"), Key("OztCardTitleBrush")}});
}

void AddModelPill(QList<StyleRule>& rules)
{
    Add(rules, u"ComboBox.modelPillSelect",
        {{Height, Number(28)},
         {MinHeight, Number(28)},
         {QStringLiteral("MaxDropDownHeight"), Number(320)},
         {CornerRadius, Key("OztRadiusControl")},
         {FontSize, Number(12)},
         {Background, Key("OztPanelBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {Padding, Margins(10, 0, 8, 0)},
         {VerticalContentAlignment, Alignment(Qt::AlignVCenter)},
         {CursorSetter, Hand()}});
    Add(rules, u"ComboBox.modelPillSelect:pointerover /template/ Border#Background",
        {{Background, Key("OztChatListBg")}, {BorderBrush, Key("OztBorderBrush")}});
    Add(rules, u"ComboBox.modelPillSelect:focus /template/ Border#Background",
        {{Background, Key("OztPanelBrush")}, {BorderBrush, Key("OztAccentBrush")}});
}

void AddSuggestionCards(QList<StyleRule>& rules)
{
    // A card is as tall as its glyph, title and subtitle: the shared
    // button rule's fixed height would cut them off.
    Add(rules, u"Button.sugCard",
        {{Height, Automatic()},
         {Background, Key("OztPanelBrush")},
         {Foreground, Key("OztTextPrimaryBrush")},
         {BorderBrush, Key("OztBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(14, 12, 14, 12)},
         {HorizontalContentAlignment, Alignment(Qt::AlignLeft)},
         {VerticalContentAlignment, Alignment(Qt::AlignVCenter)},
         {CursorSetter, Hand()}});
    AddPresenters(rules, QStringLiteral("Button.sugCard:pointerover"),
                  {{Background, Key("OztTitleBarBrush")}, {BorderBrush, Key("OztAccentBrush")}});
}

void AddScrollBarsAndText(QList<StyleRule>& rules)
{
    Add(rules, u"ScrollBar", {{QStringLiteral("AllowAutoHide"), Flag(true)}});
    Add(rules, u"ScrollBar:vertical", {{Width, Number(6)}, {MinWidth, Number(6)}});
    Add(rules, u"ScrollBar:horizontal", {{Height, Number(6)}, {MinHeight, Number(6)}});
    Add(rules, u"ScrollBar /template/ Thumb", {{Background, Key("OztScrollThumbBrush")}, {CornerRadius, Radius(3)}});
    Add(rules, u"ScrollBar /template/ Thumb:pointerover", {{Background, Key("OztScrollThumbHoverBrush")}});
    Add(rules, u"SelectableTextBlock", {{SelectionBrush, Key("OztOcrSelectionBrush")}});
    Add(rules, u"TextBox.flatPromptInput",
        {{FontSize, Number(13.5)},
         {Background, Transparent()},
         {Foreground, Key("OztTextPrimaryBrush")},
         {BorderThickness, Number(0)},
         {Padding, Number(0)},
         {SelectionBrush, Key("OztOcrSelectionBrush")},
         {QStringLiteral("SelectionForegroundBrush"), Key("OztTextPrimaryBrush")},
         {QStringLiteral("CaretBrush"), Key("OztAccentBrush")},
         {QStringLiteral("FocusAdorner"), Flag(false)}});
    Add(rules,
        u"TextBox.flatPromptInput /template/ Border#PART_BorderElement, "
        u"TextBox.flatPromptInput:pointerover /template/ Border#PART_BorderElement, "
        u"TextBox.flatPromptInput:focus /template/ Border#PART_BorderElement, "
        u"TextBox.flatPromptInput:focus-within /template/ Border#PART_BorderElement",
        {{Background, Transparent()}, {BorderBrush, Transparent()}, {BorderThickness, Number(0)}});
    Add(rules, u"ComboBoxItem:disabled",
        {{QStringLiteral("Opacity"), Number(1)}, {CursorSetter, StyleValue::Of(int(Qt::ArrowCursor))}});
}

} // namespace

QList<StyleRule> AiVisionWindowStyles::Rules()
{
    QList<StyleRule> rules;
    AddPillsAndChips(rules);
    AddSendButton(rules);
    AddWebChip(rules);
    AddModelPill(rules);
    AddSuggestionCards(rules);
    AddScrollBarsAndText(rules);
    return rules;
}

} // namespace Ostrane::Themes
