#include "windows/ai/AiPromptInputWindowStyles.h"

#include "themes/StyleRuleBuilders.h"

namespace Ostrane::Windows {

namespace {

using namespace Themes::StyleRuleBuilders;
using Themes::StyleRule;
using Themes::StyleValue;

const QString Background = QStringLiteral("Background");
const QString BorderBrush = QStringLiteral("BorderBrush");
const QString BorderThickness = QStringLiteral("BorderThickness");
const QString CornerRadius = QStringLiteral("CornerRadius");
const QString Padding = QStringLiteral("Padding");
const QString Cursor = QStringLiteral("Cursor");
const QString HorizontalContentAlignment = QStringLiteral("HorizontalContentAlignment");
const QString VerticalContentAlignment = QStringLiteral("VerticalContentAlignment");

void AddPromptBox(QList<StyleRule>& rules)
{
    rules << StyleRule::Of(u"TextBox.flatPromptInput",
                           {{QStringLiteral("FontSize"), Number(13.5)},
                            {QStringLiteral("LineHeight"), Number(20)},
                            {Background, Transparent()},
                            {QStringLiteral("Foreground"), Key("OztTextPrimaryBrush")},
                            {BorderThickness, Number(0)},
                            {Padding, Number(0)},
                            {QStringLiteral("SelectionBrush"), Key("OztOcrSelectionBrush")},
                            {QStringLiteral("SelectionForegroundBrush"), Key("OztTextPrimaryBrush")},
                            {QStringLiteral("CaretBrush"), Key("OztAccentBrush")}});
    rules << StyleRule::Of(u"TextBox.flatPromptInput /template/ Border#PART_BorderElement, "
                           u"TextBox.flatPromptInput:focus /template/ Border#PART_BorderElement, "
                           u"TextBox.flatPromptInput:pointerover /template/ Border#PART_BorderElement",
                           {{BorderThickness, Number(0)}, {Background, Transparent()}, {BorderBrush, Transparent()}});
}

void AddSendButton(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    rules << StyleRule::Of(u"Button.sendAction", {{QStringLiteral("Width"), Number(28)},
                                                  {QStringLiteral("Height"), Number(28)},
                                                  {QStringLiteral("MinWidth"), Number(28)},
                                                  {QStringLiteral("MinHeight"), Number(28)},
                                                  {CornerRadius, Radius(14)},
                                                  {Padding, Number(0)},
                                                  {Background, Key("OztAccentBrush")},
                                                  {BorderThickness, Number(0)},
                                                  {HorizontalContentAlignment, centred},
                                                  {VerticalContentAlignment, centred},
                                                  {Cursor, Hand()}});
    rules << StyleRule::Of(u"Button.sendAction /template/ ContentPresenter#PART_ContentPresenter",
                           {{Background, Key("OztAccentBrush")},
                            {CornerRadius, Radius(14)},
                            {Padding, Number(0)},
                            {HorizontalContentAlignment, centred},
                            {VerticalContentAlignment, centred}});
    rules << StyleRule::Of(u"Button.sendAction:pointerover /template/ ContentPresenter#PART_ContentPresenter",
                           {{Background, Key("OztAccentHoverBrush")}});
    rules << StyleRule::Of(u"Button.sendAction:pressed /template/ ContentPresenter#PART_ContentPresenter",
                           {{Background, Key("OztAccentPressedBrush")}});
}

void AddModelPill(QList<StyleRule>& rules)
{
    rules << StyleRule::Of(u"ComboBox.modelPillSelect", {{QStringLiteral("Height"), Number(28)},
                                                         {QStringLiteral("MinHeight"), Number(28)},
                                                         {QStringLiteral("MaxDropDownHeight"), Number(320)},
                                                         {CornerRadius, Key("OztRadiusControl")},
                                                         {QStringLiteral("FontSize"), Number(12)},
                                                         {Background, Key("OztCardBrush")},
                                                         {BorderBrush, Key("OztSoftBorderBrush")},
                                                         {BorderThickness, Uniform(1)},
                                                         {Padding, Margins(8, 0, 6, 0)},
                                                         {VerticalContentAlignment, Alignment(Qt::AlignVCenter)},
                                                         {Cursor, Hand()}});
    rules << StyleRule::Of(u"ComboBox.modelPillSelect:pointerover /template/ Border#Background",
                           {{Background, Key("OztCardFillHoverBrush")}, {BorderBrush, Key("OztBorderBrush")}});
    rules << StyleRule::Of(u"ComboBox.modelPillSelect:focus /template/ Border#Background",
                           {{Background, Key("OztCardBrush")}, {BorderBrush, Key("OztAccentBrush")}});
}

} // namespace

QList<StyleRule> AiPromptInputWindowStyles::Rules()
{
    QList<StyleRule> rules;
    AddPromptBox(rules);
    AddSendButton(rules);
    AddModelPill(rules);
    return rules;
}

} // namespace Ostrane::Windows
