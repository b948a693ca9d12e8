#include "themes/TranslationResultWindowStyles.h"

#include "themes/StyleRuleBuilders.h"

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

const QString Background = QStringLiteral("Background");
const QString Foreground = QStringLiteral("Foreground");
const QString BorderBrush = QStringLiteral("BorderBrush");
const QString BorderThickness = QStringLiteral("BorderThickness");
const QString CornerRadius = QStringLiteral("CornerRadius");
const QString Padding = QStringLiteral("Padding");
const QString Margin = QStringLiteral("Margin");
const QString FontSize = QStringLiteral("FontSize");
const QString LineHeight = QStringLiteral("LineHeight");
const QString MinWidth = QStringLiteral("MinWidth");
const QString MinHeight = QStringLiteral("MinHeight");
const QString Fill = QStringLiteral("Fill");
const QString TextWrapping = QStringLiteral("TextWrapping");
const QString TextTrimming = QStringLiteral("TextTrimming");
const QString VerticalAlignment = QStringLiteral("VerticalAlignment");
const QString VerticalContentAlignment = QStringLiteral("VerticalContentAlignment");
const QString SelectionBrush = QStringLiteral("SelectionBrush");
const QString SelectionForegroundBrush = QStringLiteral("SelectionForegroundBrush");

void Add(QList<StyleRule>& rules, QStringView selector, Setters setters)
{
    rules << StyleRule::Of(selector, std::move(setters));
}

void AddPickersAndDrawer(QList<StyleRule>& rules)
{
    Add(rules, u"ComboBox.trLang",
        {{MinWidth, Number(132)}, {FontSize, Number(13.5)}, {VerticalAlignment, Alignment(Qt::AlignVCenter)}});
    Add(rules, u"Border.trDrawer",
        {{Background, Key("OztCardFillBrush")}, {QStringLiteral("ClipToBounds"), StyleValue::Of(true)}});
}

// The pane labels and the status texts share one look: muted, or the warn
// colour with the class "warn".
void AddMutedTexts(QList<StyleRule>& rules)
{
    for (const char* styleClass : {"trLab", "trStatus"}) {
        const QString selector = QStringLiteral("TextBlock.") + QString::fromLatin1(styleClass);
        Add(rules, selector,
            {{FontSize, Number(12)},
             {VerticalAlignment, Alignment(Qt::AlignVCenter)},
             {TextTrimming, Text("CharacterEllipsis")},
             {Foreground, Key("OztTextMutedBrush")}});
        Add(rules, QString(selector + QStringLiteral(".warn")), {{Foreground, Key("OztWarnBrush")}});
    }
}

void AddPaneTexts(QList<StyleRule>& rules)
{
    Add(rules, u"SelectableTextBlock.trBody",
        {{FontSize, Number(13.5)},
         {LineHeight, Number(28)},
         {TextWrapping, Text("Wrap")},
         {Foreground, Key("OztTextPrimaryBrush")},
         {SelectionBrush, Key("OztBadgeBgBrush")},
         {SelectionForegroundBrush, Key("OztTextPrimaryBrush")}});
    Add(rules, u"TextBox.trSource",
        {{Background, Transparent()},
         {BorderThickness, Number(0)},
         {CornerRadius, Radius(0)},
         {Padding, Number(0)},
         {Margin, Number(0)},
         {MinHeight, Number(0)},
         {FontSize, Number(13.5)},
         {LineHeight, Number(22)},
         {VerticalAlignment, Alignment(Qt::AlignTop)},
         {VerticalContentAlignment, Alignment(Qt::AlignTop)},
         {Foreground, Key("OztTextSecondaryBrush")},
         {SelectionBrush, Key("OztBadgeBgBrush")},
         {SelectionForegroundBrush, Key("OztTextPrimaryBrush")}});
    Add(rules,
        u"TextBox.trSource /template/ Border#PART_BorderElement, "
        u"TextBox.trSource:pointerover /template/ Border#PART_BorderElement, "
        u"TextBox.trSource:focus /template/ Border#PART_BorderElement",
        {{Background, Transparent()}, {BorderBrush, Transparent()}, {BorderThickness, Number(0)}});
}

void AddStatusDot(QList<StyleRule>& rules)
{
    Add(rules, u"Ellipse.status", {{Fill, Key("OztBadgeTextBrush")}});
    Add(rules, u"Ellipse.status.busy", {{Fill, Key("OztTextMutedBrush")}});
}

} // namespace

QList<StyleRule> TranslationResultWindowStyles::Rules()
{
    QList<StyleRule> rules;
    AddPickersAndDrawer(rules);
    AddMutedTexts(rules);
    AddPaneTexts(rules);
    AddStatusDot(rules);
    return rules;
}

} // namespace Ostrane::Themes
