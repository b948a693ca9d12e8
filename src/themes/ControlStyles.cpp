#include "themes/ControlStyles.h"

#include "themes/CornerRadius.h"

#include <QBrush>
#include <QColor>
#include <QMarginsF>

namespace Ostrane::Themes {

namespace {

StyleValue Transparent()
{
    return StyleValue::Of(QBrush(QColor::fromRgba(0x00FFFFFF)));
}

StyleValue Margins(double left, double top, double right, double bottom)
{
    return StyleValue::Of(QVariant::fromValue(QMarginsF(left, top, right, bottom)));
}

StyleRule Rule(const QString& type, const QStringList& classes, QList<QPair<QString, StyleValue>> setters)
{
    StyleRule rule;
    rule.TypeKey = type;
    rule.Classes = classes;
    rule.Setters = std::move(setters);
    return rule;
}

} // namespace

QList<StyleRule> ControlStyles::Rules()
{
    const QString button = QStringLiteral("Button");
    const QString path = QStringLiteral("Path");
    const StyleValue centred = StyleValue::Of(static_cast<int>(Qt::AlignCenter));
    return {
        Rule(button, {QStringLiteral("tool")},
             {
                 {QStringLiteral("Focusable"), StyleValue::Of(false)},
                 {QStringLiteral("Background"), Transparent()},
                 {QStringLiteral("BorderBrush"), Transparent()},
                 {QStringLiteral("BorderThickness"), StyleValue::Of(0.0)},
                 {QStringLiteral("CornerRadius"), StyleValue::Of(QVariant::fromValue(Controls::CornerRadius(6)))},
                 {QStringLiteral("Padding"), Margins(8, 4, 8, 4)},
                 {QStringLiteral("Margin"), Margins(4, 0, 4, 0)},
                 {QStringLiteral("Height"), StyleValue::Of(28.0)},
                 {QStringLiteral("MinHeight"), StyleValue::Of(28.0)},
                 {QStringLiteral("FontSize"), StyleValue::Of(12.0)},
                 {QStringLiteral("Foreground"), StyleValue::Resource(QStringLiteral("OztTextPrimaryBrush"))},
                 {QStringLiteral("Cursor"), StyleValue::Of(static_cast<int>(Qt::PointingHandCursor))},
                 {QStringLiteral("VerticalAlignment"), StyleValue::Of(static_cast<int>(Qt::AlignVCenter))},
                 {QStringLiteral("ContentAlignment"), centred},
             }),
        Rule(button, {QStringLiteral("toolIcon")},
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
                 {QStringLiteral("CornerRadius"), StyleValue::Of(QVariant::fromValue(Controls::CornerRadius(6)))},
                 {QStringLiteral("Foreground"), StyleValue::Resource(QStringLiteral("OztIconBrush"))},
                 {QStringLiteral("Cursor"), StyleValue::Of(static_cast<int>(Qt::PointingHandCursor))},
                 {QStringLiteral("VerticalAlignment"), StyleValue::Of(static_cast<int>(Qt::AlignVCenter))},
                 {QStringLiteral("ContentAlignment"), centred},
             }),
        Rule(path, {QStringLiteral("icon")},
             {
                 {QStringLiteral("Stroke"), StyleValue::Resource(QStringLiteral("OztIconBrush"))},
                 {QStringLiteral("StrokeThickness"), StyleValue::Of(1.8)},
                 {QStringLiteral("StrokeLineCap"), StyleValue::Of(static_cast<int>(Qt::RoundCap))},
                 {QStringLiteral("StrokeJoin"), StyleValue::Of(static_cast<int>(Qt::RoundJoin))},
                 {QStringLiteral("Fill"), Transparent()},
                 {QStringLiteral("Stretch"), StyleValue::Of(QStringLiteral("Uniform"))},
                 {QStringLiteral("Width"), StyleValue::Of(16.0)},
                 {QStringLiteral("Height"), StyleValue::Of(16.0)},
             }),
        Rule(path, {QStringLiteral("iconFill")},
             {
                 {QStringLiteral("Fill"), StyleValue::Resource(QStringLiteral("OztIconBrush"))},
                 {QStringLiteral("StrokeThickness"), StyleValue::Of(0.0)},
             }),
    };
}

} // namespace Ostrane::Themes
