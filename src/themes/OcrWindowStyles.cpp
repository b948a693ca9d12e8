#include "themes/OcrWindowStyles.h"

#include "themes/StyleRuleBuilders.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QVariantMap>

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

// An endless key-frame animation of one property: cue (0..1) to value.
StyleValue Endless(const char* property, int durationMs, const char* easing, QList<QPair<double, double>> frames)
{
    QVariantList keyFrames;
    for (const auto& [cue, value] : frames)
        keyFrames.append(QVariantMap{{QStringLiteral("Cue"), cue}, {QStringLiteral("Value"), value}});
    return StyleValue::Of(QVariantMap{{QStringLiteral("Property"), QString::fromLatin1(property)},
                                      {QStringLiteral("Duration"), durationMs},
                                      {QStringLiteral("Easing"), QString::fromLatin1(easing)},
                                      {QStringLiteral("Iterations"), -1},
                                      {QStringLiteral("KeyFrames"), keyFrames}});
}

void Add(QList<StyleRule>& rules, QStringView selector, Setters setters)
{
    rules << StyleRule::Of(selector, std::move(setters));
}

const QString Background = QStringLiteral("Background");
const QString BorderBrush = QStringLiteral("BorderBrush");
const QString BorderThickness = QStringLiteral("BorderThickness");
const QString CornerRadius = QStringLiteral("CornerRadius");
const QString Padding = QStringLiteral("Padding");
const QString Margin = QStringLiteral("Margin");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString FontSize = QStringLiteral("FontSize");
const QString FontWeight = QStringLiteral("FontWeight");
const QString Foreground = QStringLiteral("Foreground");
const QString Fill = QStringLiteral("Fill");
const QString Opacity = QStringLiteral("Opacity");
const QString CursorProperty = QStringLiteral("Cursor");
const QString LineHeight = QStringLiteral("LineHeight");
const QString TextWrapping = QStringLiteral("TextWrapping");
const QString VerticalAlignment = QStringLiteral("VerticalAlignment");
const QString HorizontalAlignment = QStringLiteral("HorizontalAlignment");
const QString HorizontalContentAlignment = QStringLiteral("HorizontalContentAlignment");
const QString VerticalContentAlignment = QStringLiteral("VerticalContentAlignment");
const QString Animation = QStringLiteral("Animation");

StyleValue Wrap()
{
    return Text("Wrap");
}

void AddPaneHeadsAndCards(QList<StyleRule>& rules)
{
    Add(rules, u"Border.ocrPaneHead",
        {{Background, Key("OztTitleBarBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Margins(0, 0, 0, 1)},
         {Padding, Margins(14, 0, 14, 0)},
         {Height, Number(36)}});
    Add(rules, u"Border.lineCard",
        {{Background, Key("OztCardFillBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(8, 4, 8, 4)},
         {QStringLiteral("Transitions"), StyleValue::Of(QVariantMap{{BorderBrush, 100}})}});
    Add(rules, u"Border.lineCard:pointerover, Border.lineCard.hovered", {{Background, Key("OztOcrHoverBrush")}});
    Add(rules, u"Border.lineCard.selected",
        {{Background, Key("OztBadgeBgBrush")}, {BorderBrush, Key("OztAccentBrush")}, {BorderThickness, Uniform(2)}});
    Add(rules, u"Border.lineCard.selected:pointerover",
        {{Background, Key("OztBadgeBgBrush")}, {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"Border.lineCard.edited",
        {{Background, Key("OztOcrEditSoftBrush")}, {BorderBrush, Key("OztOcrEditBrush")}});
    Add(rules, u"Border.lineCard.dropMerge",
        {{Background, Key("OztBadgeBgBrush")}, {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"Border.lineCard.dragged", {{Opacity, Number(0.55)}, {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"Border.lineBadge",
        {{Width, Number(22)},
         {Height, Number(22)},
         {CornerRadius, Key("OztRadiusSmall")},
         {Background, Key("OztSubtleBrush")},
         {VerticalAlignment, Alignment(Qt::AlignTop)},
         {Margin, Margins(0, 1, 0, 0)}});
    Add(rules, u"TextBlock.lineBadgeText",
        {{FontSize, Number(11)},
         {FontWeight, Number(600)},
         {Foreground, Key("OztTextMutedBrush")},
         {HorizontalAlignment, Alignment(Qt::AlignHCenter)},
         {VerticalAlignment, Alignment(Qt::AlignVCenter)}});
    Add(rules, u"Border.lineCard.selected Border.lineBadge", {{Background, Key("OztAccentBrush")}});
    Add(rules, u"Border.lineCard.selected TextBlock.lineBadgeText", {{Foreground, Key("OztTitleBarCloseTextBrush")}});
    Add(rules, u"Border.lineCard.edited Border.lineBadge", {{Background, Key("OztOcrEditBrush")}});
    Add(rules, u"Border.lineCard.edited TextBlock.lineBadgeText", {{Foreground, Key("OztTitleBarCloseTextBrush")}});
}

void AddTextBoxes(QList<StyleRule>& rules)
{
    Add(rules, u"TextBox.ocrEditBox",
        {{Background, Key("OztCardFillBrush")},
         {BorderBrush, Key("OztBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(6, 2, 6, 2)},
         {QStringLiteral("MinHeight"), Number(26)},
         {FontSize, Number(13.5)}});
    Add(rules, u"TextBox.ocrMergedBox",
        {{Background, Key("OztCardFillBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusCard")},
         {Padding, Margins(14, 12, 14, 12)},
         {FontSize, Number(13.5)},
         {LineHeight, Number(24)},
         {Foreground, Key("OztTextPrimaryBrush")},
         {QStringLiteral("SelectionBrush"), Key("OztOcrSelectionBrush")},
         {VerticalContentAlignment, Alignment(Qt::AlignTop)}});
    Add(rules, u"TextBox.ocrMergedBox /template/ Border#PART_BorderElement",
        {{Background, Key("OztCardFillBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusCard")}});
}

void AddTitleCloseAndComparison(QList<StyleRule>& rules)
{
    const StyleValue centred = Alignment(Qt::AlignCenter);
    Add(rules, u"Button.titleCloseBtn",
        {{Width, Number(44)},
         {Height, Number(36)},
         {Background, Transparent()},
         {BorderThickness, Number(0)},
         {CornerRadius, Radius(0)},
         {Padding, Number(0)},
         {HorizontalContentAlignment, centred},
         {VerticalContentAlignment, centred},
         {CursorProperty, Hand()}});
    Add(rules, u"Button.titleCloseBtn /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Transparent()}});
    Add(rules, u"Button.titleCloseBtn:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Key("OztTitleBarCloseBrush")}});
    Add(rules, u"Button.titleCloseBtn:pointerover Path", {{Fill, Key("OztTitleBarCloseTextBrush")}});

    Add(rules, u"ToggleButton.cmpBtn",
        {{Height, Number(32)},
         {Padding, Margins(10, 0, 10, 0)},
         {Background, Transparent()},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")},
         {HorizontalContentAlignment, centred},
         {VerticalContentAlignment, centred},
         {CursorProperty, Hand()},
         {VerticalAlignment, Alignment(Qt::AlignVCenter)}});
    Add(rules, u"ToggleButton.cmpBtn /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Transparent()},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")}});
    Add(rules, u"ToggleButton.cmpBtn Path.oztIcon", {{Fill, Key("OztTextSecondaryBrush")}});
    Add(rules, u"ToggleButton.cmpBtn TextBlock.cmpBtnText",
        {{FontSize, Number(12.5)}, {Foreground, Key("OztTextSecondaryBrush")}});
    Add(rules, u"ToggleButton.cmpBtn:pointerover Path.oztIcon", {{Fill, Key("OztAccentBrush")}});
    Add(rules, u"ToggleButton.cmpBtn:pointerover TextBlock.cmpBtnText", {{Foreground, Key("OztAccentBrush")}});
    Add(rules, u"ToggleButton.cmpBtn:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Transparent()}, {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"ToggleButton.cmpBtn:checked Path.oztIcon", {{Fill, Key("OztAccentBrush")}});
    Add(rules, u"ToggleButton.cmpBtn:checked TextBlock.cmpBtnText",
        {{Foreground, Key("OztAccentBrush")}, {FontWeight, Number(600)}});
    Add(rules, u"ToggleButton.cmpBtn:checked /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Transparent()}, {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"ToggleButton.cmpBtn:disabled", {{Opacity, Number(0.4)}});
}

void AddReflowBarPillsAndLamps(QList<StyleRule>& rules)
{
    Add(rules, u"Border.rfToolbar",
        {{Background, Key("OztTitleBarBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Margins(0, 1, 0, 0)},
         {Height, Number(46)},
         {Padding, Margins(14, 0, 14, 0)}});
    Add(rules, u"Border.rfPill",
        {{Background, Key("OztSubtleBrush")},
         {BorderBrush, Key("OztBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Radius(14)},
         {Padding, Margins(10, 4, 10, 4)},
         {CursorProperty, Hand()}});
    Add(rules, u"Border.rfPill.on", {{Background, Key("OztBadgeBgBrush")}, {BorderBrush, Key("OztAccentBrush")}});
    Add(rules, u"Border.rfPill Ellipse", {{Width, Number(6)}, {Height, Number(6)}, {Fill, Key("OztTextMutedBrush")}});
    Add(rules, u"Border.rfPill.on Ellipse", {{Fill, Key("OztAccentBrush")}});
    Add(rules, u"Border.rfPill TextBlock",
        {{FontSize, Number(12)},
         {Foreground, Key("OztTextSecondaryBrush")},
         {VerticalAlignment, Alignment(Qt::AlignVCenter)}});
    Add(rules, u"Border.rfPill.on TextBlock", {{Foreground, Key("OztBadgeTextBrush")}, {FontWeight, Number(600)}});
    Add(rules, u"Ellipse.lampChecking", {{Fill, Key("OztTextMutedBrush")}});
    Add(rules, u"Ellipse.lampOk", {{Fill, Key("OztOcrOkBrush")}});
    Add(rules, u"Ellipse.lampBad", {{Fill, Key("OztOcrBadBrush")}});
}

void AddReflowDocument(QList<StyleRule>& rules)
{
    Add(rules, u"Border.ocrPaperCard",
        {{Background, Key("OztCardFillBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusCard")}});
    Add(rules, u"Border.rfDocView", {{Padding, Margins(18, 16, 18, 16)}});
    Add(rules, u"SelectableTextBlock.rfDocTitle1, TextBlock.rfDocTitle1",
        {{FontSize, Number(16)},
         {FontWeight, Number(600)},
         {Foreground, Key("OztTextPrimaryBrush")},
         {TextWrapping, Wrap()},
         {Margin, Margins(0, 4, 0, 10)}});
    Add(rules, u"SelectableTextBlock.rfDocPara, TextBlock.rfDocPara",
        {{FontSize, Number(13.5)},
         {LineHeight, Number(24)},
         {Foreground, Key("OztTextPrimaryBrush")},
         {TextWrapping, Wrap()},
         {Margin, Margins(0, 0, 0, 10)}});
    Add(rules, u"SelectableTextBlock.rfDocLine, TextBlock.rfDocLine",
        {{FontSize, Number(12.5)},
         {LineHeight, Number(21)},
         {Foreground, Key("OztTextSecondaryBrush")},
         {TextWrapping, Wrap()},
         {Margin, Margins(0, 0, 0, 10)}});
    Add(rules, u"Border.rfDocCodeBox",
        {{Background, Key("OztSubtleBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(12, 10, 12, 10)},
         {Margin, Margins(0, 0, 0, 10)}});
    Add(rules, u"SelectableTextBlock.rfDocCode, TextBlock.rfDocCode",
        {{QStringLiteral("FontFamily"), Text("Consolas, monospace")},
         {FontSize, Number(12.5)},
         {LineHeight, Number(20)},
         {Foreground, Key("OztTextPrimaryBrush")},
         {TextWrapping, Wrap()}});
    Add(rules, u"Border.rfDocQuote",
        {{BorderBrush, Key("OztAccentBrush")},
         {BorderThickness, Margins(3, 0, 0, 0)},
         {Padding, Margins(10, 2, 0, 6)},
         {Margin, Margins(0, 0, 0, 10)}});
    Add(rules, u"SelectableTextBlock.rfDocQuoteText, TextBlock.rfDocQuoteText",
        {{FontSize, Number(13)}, {Foreground, Key("OztTextSecondaryBrush")}, {TextWrapping, Wrap()}});
}

void AddReflowProgressAndStages(QList<StyleRule>& rules)
{
    const StyleValue vcentred = Alignment(Qt::AlignVCenter);
    Add(rules, u"Border.rfProgCard",
        {{BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusCard")},
         {Background, Key("OztSubtleBrush")},
         {Padding, Margins(16, 13, 16, 13)}});
    // The progress template is a factory of the line-card template's issue.
    Add(rules, u"ProgressBar.rfProg",
        {{Height, Number(6)}, {QStringLiteral("Minimum"), Number(0)}, {QStringLiteral("Maximum"), Number(100)}});
    Add(rules, u"Border.rfStep",
        {{CornerRadius, Radius(999)},
         {Padding, Margins(9, 2.5, 9, 2.5)},
         {BorderThickness, Uniform(1)},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {Background, Key("OztCardFillBrush")},
         {VerticalAlignment, vcentred}});
    Add(rules, u"Border.rfStep TextBlock",
        {{FontSize, Number(10)}, {FontWeight, Number(600)}, {Foreground, Key("OztTextMutedBrush")}});
    Add(rules, u"Border.rfStep.doing", {{BorderBrush, Key("OztAccentBrush")}, {Background, Key("OztBadgeBgBrush")}});
    Add(rules, u"Border.rfStep.doing TextBlock", {{Foreground, Key("OztBadgeTextBrush")}, {FontWeight, Number(700)}});
    Add(rules, u"Border.rfStep.done", {{BorderBrush, Key("OztOcrOkBrush")}, {Background, Key("OztOcrOkSoftBrush")}});
    Add(rules, u"Border.rfStep.done TextBlock", {{Foreground, Key("OztOcrOkBrush")}});
    Add(rules, u"Ellipse.rfStepDot", {{Fill, Key("OztSoftBorderBrush")}});
    Add(rules, u"Border.rfStep.doing Ellipse.rfStepDot",
        {{Fill, Key("OztAccentBrush")},
         {Animation, Endless("Opacity", 900, "CubicEaseInOut", {{0, 1}, {0.5, 0.3}, {1, 1}})}});
    Add(rules, u"Border.rfStep.done Ellipse.rfStepDot", {{Fill, Key("OztOcrOkBrush")}});
    Add(rules, u"ProgressBar.rfProg Rectangle",
        {{Animation, Endless("TranslateTransform.X", 1400, "Linear", {{0, -80}, {1, 260}})}});
    Add(rules, u"Button.rfChip",
        {{Height, Number(22)},
         {Padding, Margins(11, 0, 11, 0)},
         {CornerRadius, Radius(999)},
         {Background, Key("OztCardFillBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {Foreground, Key("OztTextSecondaryBrush")},
         {FontSize, Number(11)},
         {FontWeight, Number(600)},
         {CursorProperty, Hand()},
         {VerticalAlignment, vcentred}});
    Add(rules, u"Button.rfChip:pointerover /template/ ContentPresenter#PART_ContinuousPresenter",
        {{Background, Key("OztBadgeBgBrush")},
         {BorderBrush, Key("OztAccentBrush")},
         {Foreground, Key("OztBadgeTextBrush")}});
    Add(rules, u"Border.rfStateBar",
        {{Background, Key("OztSubtleBrush")},
         {BorderBrush, Key("OztSoftBorderBrush")},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(12, 7, 12, 7)}});
    Add(rules, u"Border.rfStateBar Ellipse.rfStateDot",
        {{Width, Number(8)}, {Height, Number(8)}, {VerticalAlignment, vcentred}});
    Add(rules, u"Border.rfStateBar TextBlock.rfStateTitle",
        {{FontSize, Number(12.5)}, {FontWeight, Number(700)}, {VerticalAlignment, vcentred}});
    Add(rules, u"Border.rfStateBar TextBlock.rfStateDesc",
        {{FontSize, Number(11.5)},
         {Foreground, Key("OztTextMutedBrush")},
         {VerticalAlignment, vcentred},
         {TextWrapping, Wrap()}});
}

void AddGrowMenuAndFloatBar(QList<StyleRule>& rules)
{
    Add(rules, u"Border.ocrGrowMenu",
        {{Background, Transparent()},
         {BorderBrush, Transparent()},
         {BorderThickness, Uniform(1)},
         {CornerRadius, Radius(0)}});
    Add(rules, u"Border.ocrGrowItem",
        {{Background, Transparent()},
         {CornerRadius, Key("OztRadiusControl")},
         {Padding, Margins(12, 10, 12, 10)},
         {CursorProperty, Hand()}});
    Add(rules, u"Border.ocrGrowItem:pointerover", {{Background, Key("OztButtonHoverBrush")}});
    Add(rules, u"TextBlock.ocrGrowText",
        {{FontSize, Number(13)},
         {Foreground, Key("OztTextPrimaryBrush")},
         {VerticalAlignment, Alignment(Qt::AlignVCenter)}});
    Add(rules, u"Border.selectionFloatBar",
        {{Background, Key("OztBorderBrush")}, {CornerRadius, Key("OztRadiusControl")}});
    Add(rules, u"Border.selectionFloatBarPlate",
        {{Background, Key("OztMenuBackgroundBrush")}, {CornerRadius, Key("OztRadiusSegmentInner")}});
    Add(rules, u"Border.badge", {{CornerRadius, Key("OztRadiusSmall")}});
}

} // namespace

QList<StyleRule> OcrWindowStyles::Rules()
{
    QList<StyleRule> rules;
    AddPaneHeadsAndCards(rules);
    AddTextBoxes(rules);
    AddTitleCloseAndComparison(rules);
    AddReflowBarPillsAndLamps(rules);
    AddReflowDocument(rules);
    AddReflowProgressAndStages(rules);
    AddGrowMenuAndFloatBar(rules);
    return rules;
}

} // namespace Ostrane::Themes
