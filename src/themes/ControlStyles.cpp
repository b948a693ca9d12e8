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

StyleRule Rule(const QString& type, const QStringList& classes, const QStringList& states,
               QList<QPair<QString, StyleValue>> setters)
{
    StyleRule rule = Rule(type, classes, std::move(setters));
    rule.States = states;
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
        Rule(path, {QStringLiteral("workspaceIcon")},
             {
                 {QStringLiteral("Width"), StyleValue::Of(16.0)},
                 {QStringLiteral("Height"), StyleValue::Of(16.0)},
                 {QStringLiteral("Stretch"), StyleValue::Of(QStringLiteral("Uniform"))},
                 {QStringLiteral("Stroke"), StyleValue::Resource(QStringLiteral("OztTextMutedBrush"))},
                 {QStringLiteral("StrokeThickness"), StyleValue::Of(1.6)},
                 {QStringLiteral("StrokeLineCap"), StyleValue::Of(static_cast<int>(Qt::RoundCap))},
                 {QStringLiteral("StrokeJoin"), StyleValue::Of(static_cast<int>(Qt::RoundJoin))},
             }),
        Rule(button, {QStringLiteral("primary")},
             {
                 {QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0xFF797EFE)))},
                 {QStringLiteral("Foreground"), StyleValue::Of(QBrush(QColor::fromRgba(0xFFFFFFFF)))},
                 {QStringLiteral("BorderThickness"), StyleValue::Of(0.0)},
                 {QStringLiteral("FontSize"), StyleValue::Of(13.5)},
                 {QStringLiteral("CornerRadius"), StyleValue::Of(QVariant::fromValue(Controls::CornerRadius(6)))},
                 {QStringLiteral("Height"), StyleValue::Of(32.0)},
                 {QStringLiteral("Padding"), Margins(14, 0, 14, 0)},
             }),
        Rule(button, {QStringLiteral("primary")}, {QStringLiteral("pointerover")},
             {{QStringLiteral("Background"), StyleValue::Of(QBrush(QColor::fromRgba(0xFF8E93FF)))}}),
        Rule(button, {QStringLiteral("secondary")},
             {
                 {QStringLiteral("Background"), Transparent()},
                 {QStringLiteral("Foreground"), StyleValue::Resource(QStringLiteral("OztTextPrimaryBrush"))},
                 {QStringLiteral("BorderBrush"), StyleValue::Resource(QStringLiteral("OztBorderBrush"))},
                 {QStringLiteral("BorderThickness"), StyleValue::Of(1.0)},
                 {QStringLiteral("FontSize"), StyleValue::Of(13.5)},
                 {QStringLiteral("CornerRadius"), StyleValue::Of(QVariant::fromValue(Controls::CornerRadius(6)))},
                 {QStringLiteral("Height"), StyleValue::Of(32.0)},
                 {QStringLiteral("Padding"), Margins(14, 0, 14, 0)},
             }),
    };
}

} // namespace Ostrane::Themes
