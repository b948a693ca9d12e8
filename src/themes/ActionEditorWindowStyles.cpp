#include "themes/ActionEditorWindowStyles.h"

#include "themes/StyleRuleBuilders.h"

namespace Ostrane::Themes {

using namespace StyleRuleBuilders;

QList<StyleRule> ActionEditorWindowStyles::Rules()
{
    const QString background = QStringLiteral("Background");
    const QString borderBrush = QStringLiteral("BorderBrush");
    const QString borderThickness = QStringLiteral("BorderThickness");
    const QString cornerRadius = QStringLiteral("CornerRadius");
    const QString padding = QStringLiteral("Padding");
    const QString opacity = QStringLiteral("Opacity");
    return {
        StyleRule::Of(u"RadioButton.segmented:pointerover", {{background, Key("OztChoiceHoverBrush")}}),
        StyleRule::Of(u"RadioButton.segmented:checked", {{background, Key("OztChoiceSelectedBrush")},
                                                         {QStringLiteral("Foreground"), Key("OztChoiceTextBrush")}}),
        StyleRule::Of(u"RadioButton.segmented:checked /template/ Border#PART_SegmentBorder",
                      {{borderBrush, Key("OztChoiceSelectedBorderBrush")}}),
        StyleRule::Of(u"Border.keycap", {{background, Key("OztSubtleBrush")},
                                         {borderBrush, Key("OztSoftBorderBrush")},
                                         {borderThickness, Number(1)},
                                         {cornerRadius, Key("OztRadiusControl")},
                                         {padding, Margins(10, 5, 10, 5)},
                                         {QStringLiteral("Cursor"), Hand()}}),
        StyleRule::Of(u"Border.keycap:pointerover", {{borderBrush, Key("OztTextMutedBrush")}}),
        StyleRule::Of(u"Border.keycap.recording", {{borderBrush, Key("OztAccentBrush")}}),
        StyleRule::Of(u"Button.mouseKeycap", {{background, Key("OztSubtleBrush")},
                                              {borderBrush, Key("OztSoftBorderBrush")},
                                              {borderThickness, Number(1)},
                                              {cornerRadius, Key("OztRadiusControl")},
                                              {padding, Margins(10, 5, 10, 5)}}),
        StyleRule::Of(u"Border.actionModuleRow", {{background, Key("OztSubtleBrush")},
                                                  {borderBrush, Key("OztSoftBorderBrush")},
                                                  {borderThickness, Number(1)},
                                                  {cornerRadius, Key("OztRadiusControl")}}),
        StyleRule::Of(u"Border.actionModuleRow:pointerover", {{background, Key("OztRowHoverBgBrush")}}),
        StyleRule::Of(u"Border.actionModuleRow.expanded", {{borderBrush, Key("OztAccentBrush")}}),
        StyleRule::Of(u"Border.actionModuleRow.dragging",
                      {{opacity, Number(0.45)}, {borderBrush, Key("OztAccentBrush")}}),
        StyleRule::Of(u"Button.actionModuleButton", {{cornerRadius, Key("OztRadiusControl")}}),
        StyleRule::Of(u"Border.actionModuleDropPlaceholder", {{background, Key("OztAccentBrush")},
                                                              {cornerRadius, Key("OztRadiusControl")},
                                                              {QStringLiteral("Height"), Number(32)}}),
        StyleRule::Of(u"Path.actionModuleStroke", {{QStringLiteral("StrokeThickness"), Number(1.4)},
                                                   {QStringLiteral("Stroke"), Key("OztIconBrush")}}),
        StyleRule::Of(u"TextBlock.locked", {{opacity, Number(0.65)}}),
    };
}

} // namespace Ostrane::Themes
