#include "themes/PillStyles.h"

#include "themes/StyleRuleBuilders.h"
#include "themes/ThemeStyles.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QVariantMap>

namespace Ostrane::Themes {

namespace {

using namespace StyleRuleBuilders;

using Setters = QList<QPair<QString, StyleValue>>;

StyleValue Solid(QRgb argb)
{
    return StyleValue::Of(QBrush(QColor::fromRgba(argb)));
}

StyleValue OpacityOver(int ms)
{
    return StyleValue::Of(QVariantMap{{QStringLiteral("Opacity"), ms}});
}

Setters ScaleText(double size, StyleValue foreground)
{
    return {{QStringLiteral("FontSize"), Number(size)},
            {QStringLiteral("FontWeight"), Number(QFont::DemiBold)},
            {QStringLiteral("Foreground"), std::move(foreground)}};
}

} // namespace

QList<StyleRule> PillStyles::Rules()
{
    const QString opacity = QStringLiteral("Opacity");
    const QString transitions = QStringLiteral("Transitions");
    const Setters dim{{opacity, Number(0.12)}};
    const Setters hidden{{opacity, Number(0)}};
    const Setters fade{{transitions, OpacityOver(150)}};
    const int centred = static_cast<int>(Qt::AlignVCenter);
    return {
        StyleRule::Of(u"TextBlock.pillLabel", {{QStringLiteral("FontSize"), Number(12)},
                                               {QStringLiteral("Foreground"), Solid(0xB8FFFFFF)},
                                               {QStringLiteral("VerticalAlignment"), StyleValue::Of(centred)}}),
        StyleRule::Of(u"TextBlock.pillValue",
                      {{QStringLiteral("FontSize"), Number(12)},
                       {QStringLiteral("FontWeight"), Number(QFont::DemiBold)},
                       {QStringLiteral("Foreground"), Solid(0xFFFFFFFF)},
                       {QStringLiteral("MinWidth"), Number(20)},
                       {QStringLiteral("TextAlignment"), StyleValue::Of(static_cast<int>(Qt::AlignHCenter))},
                       {QStringLiteral("VerticalAlignment"), StyleValue::Of(centred)}}),
        // Transparent, not empty: the whole group takes the pointer.
        StyleRule::Of(u"Border.pillGroup", {{QStringLiteral("Background"), Solid(0x00FFFFFF)},
                                            {QStringLiteral("Cursor"), StyleValue::Of(int(Qt::SizeHorCursor))}}),
        StyleRule::Of(
            u"Border.pillChip",
            {{QStringLiteral("Background"), Solid(0x1FFFFFFF)}, {opacity, Number(0)}, {transitions, OpacityOver(120)}}),
        StyleRule::Of(u"Border.pillGroup:pointerover Border.pillChip", {{opacity, Number(1)}}),
        StyleRule::Of(u"StackPanel.pillContent > TextBlock", fade),
        StyleRule::Of(u"StackPanel.pillContent > Border", fade),
        StyleRule::Of(u"StackPanel.pillContent > Button", fade),
        StyleRule::Of(u"StackPanel.pillContent.fineDim > TextBlock", dim),
        StyleRule::Of(u"StackPanel.pillContent.fineDim > Border", dim),
        StyleRule::Of(u"StackPanel.pillContent.fineDim > Button", dim),
        StyleRule::Of(u"StackPanel.pillContent.fineDim > Border.pillGroup.active", {{opacity, Number(1)}}),
        StyleRule::Of(u"Border.pillGroup.active Border.pillChip", hidden),
        StyleRule::Of(u"Border.pillGroup.active TextBlock.pillLabel", hidden),
        StyleRule::Of(u"Border.pillGroup.active TextBlock.pillValue", hidden),
        StyleRule::Of(u"TextBlock.fineStep2", ScaleText(13, Solid(0x5CFFFFFF))),
        StyleRule::Of(u"TextBlock.fineStep1", ScaleText(16, Solid(0x99FFFFFF))),
        StyleRule::Of(u"TextBlock.fineCurrent", ScaleText(24, StyleValue::Resource(QStringLiteral("OztAccentBrush")))),
    };
}

void PillStyles::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
