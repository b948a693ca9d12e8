#include "themes/ThemeStyles.h"

#include "themes/CornerRadius.h"

#include <QColor>
#include <QMarginsF>

namespace Ostrane::Themes {

namespace {

using Setters = QList<QPair<QString, StyleValue>>;

StyleRule Rule(const QString& type, const QStringList& classes, Setters setters)
{
    return StyleRule{type, classes, {}, std::move(setters)};
}

QPair<QString, StyleValue> Brush(const QString& property, const QString& key)
{
    return {property, StyleValue::Resource(key)};
}

QPair<QString, StyleValue> Value(const QString& property, QVariant value)
{
    return {property, StyleValue::Of(std::move(value))};
}

QVariant Transparent()
{
    return QColor(Qt::transparent);
}

QVariant Uniform(double value)
{
    return QVariant::fromValue(QMarginsF(value, value, value, value));
}

QVariant Radius(double value)
{
    return QVariant::fromValue(Controls::CornerRadius(value));
}

// The looks of the tool bars' and tool options' style classes. States are
// written as pseudo-classes (":pointerover", ":pressed", ":disabled",
// ":focus") that controls add to their classes while they hold; of two
// matching rules the later one wins, so the active looks come after the
// pointer states.
void AddToolbarControlRules(ThemeStyles& styles)
{
    const QString button = QStringLiteral("Button");
    const QString active = QStringLiteral("active");
    styles.Add(Rule(button, {QStringLiteral("tool")},
                    {Value(u"Background"_qs, Transparent()), Value(u"BorderBrush"_qs, Transparent()),
                     Value(u"BorderThickness"_qs, Uniform(0)), Value(u"CornerRadius"_qs, Radius(6)),
                     Value(u"Padding"_qs, QVariant::fromValue(QMarginsF(8, 4, 8, 4))), Value(u"Height"_qs, 28.0),
                     Value(u"FontSize"_qs, 12.0), Brush(u"Foreground"_qs, u"OztTextPrimaryBrush"_qs)}));
    styles.Add(Rule(button, {QStringLiteral("toolIcon")},
                    {Value(u"Background"_qs, Transparent()), Value(u"BorderBrush"_qs, Transparent()),
                     Value(u"BorderThickness"_qs, Uniform(0)), Value(u"CornerRadius"_qs, Radius(6)),
                     Value(u"Padding"_qs, Uniform(0)), Value(u"Width"_qs, 28.0), Value(u"Height"_qs, 28.0),
                     Brush(u"Foreground"_qs, u"OztIconBrush"_qs)}));
    styles.Add(Rule(button, {QStringLiteral("swatch")},
                    {Value(u"Background"_qs, Transparent()), Value(u"BorderBrush"_qs, Transparent()),
                     Value(u"BorderThickness"_qs, Uniform(0)), Value(u"CornerRadius"_qs, Radius(6)),
                     Value(u"Padding"_qs, Uniform(0)), Value(u"Width"_qs, 20.0), Value(u"Height"_qs, 24.0)}));
    styles.Add(Rule(button, {QStringLiteral(":pointerover")}, {Brush(u"Background"_qs, u"OztButtonHoverBrush"_qs)}));
    styles.Add(Rule(button, {QStringLiteral(":pressed")}, {Brush(u"Background"_qs, u"OztButtonPressedBrush"_qs)}));
    for (const QString& kind : {QStringLiteral("tool"), QStringLiteral("toolIcon")}) {
        styles.Add(Rule(button, {kind, QStringLiteral("outlined")},
                        {Brush(u"BorderBrush"_qs, u"OztBorderBrush"_qs), Value(u"BorderThickness"_qs, Uniform(1))}));
        styles.Add(Rule(button, {kind, active},
                        {Brush(u"Background"_qs, u"OztButtonPressedBrush"_qs),
                         Brush(u"BorderBrush"_qs, u"OztAccentBrush"_qs), Value(u"BorderThickness"_qs, Uniform(2))}));
    }
    styles.Add(Rule(button, {QStringLiteral("toolIcon"), QStringLiteral(":disabled")},
                    {Value(u"Opacity"_qs, 0.35), Value(u"Background"_qs, Transparent())}));
    styles.Add(Rule(button, {QStringLiteral("counterCell")},
                    {Brush(u"Background"_qs, u"OztPreviewStageBrush"_qs), Value(u"BorderBrush"_qs, Transparent()),
                     Value(u"BorderThickness"_qs, Uniform(2)), Value(u"CornerRadius"_qs, Radius(6)),
                     Value(u"Padding"_qs, Uniform(0)), Value(u"Width"_qs, 28.0), Value(u"Height"_qs, 28.0)}));
    for (const QString& state : {QStringLiteral(":pointerover"), QStringLiteral(":pressed")})
        styles.Add(Rule(button, {QStringLiteral("counterCell"), state},
                        {Brush(u"Background"_qs, u"OztPreviewStageHoverBrush"_qs)}));
    styles.Add(Rule(button, {QStringLiteral("counterCell"), QStringLiteral("on")},
                    {Brush(u"BorderBrush"_qs, u"OztAccentBrush"_qs)}));

    const QString border = QStringLiteral("Border");
    styles.Add(
        Rule(border, {QStringLiteral("toolOptionHost")},
             {Brush(u"BorderBrush"_qs, u"OztBorderBrush"_qs), Value(u"BorderThickness"_qs, Uniform(1)),
              Value(u"CornerRadius"_qs, Radius(6)), Value(u"Padding"_qs, QVariant::fromValue(QMarginsF(8, 0, 8, 0))),
              Value(u"Background"_qs, Transparent())}));
    styles.Add(Rule(border, {QStringLiteral("textPopupPanel")},
                    {Brush(u"Background"_qs, u"OztPanelBrush"_qs), Brush(u"BorderBrush"_qs, u"OztBorderBrush"_qs),
                     Value(u"BorderThickness"_qs, Uniform(1)), Value(u"CornerRadius"_qs, Radius(8)),
                     Value(u"Padding"_qs, QVariant::fromValue(QMarginsF(8, 7, 8, 7)))}));

    styles.Add(Rule(QStringLiteral("Path"), {QStringLiteral("icon")},
                    {Brush(u"Stroke"_qs, u"OztIconBrush"_qs), Value(u"StrokeThickness"_qs, 1.8),
                     Value(u"Width"_qs, 16.0), Value(u"Height"_qs, 16.0), Value(u"Stretch"_qs, u"Uniform"_qs)}));
    styles.Add(Rule(QStringLiteral("Slider"), {QStringLiteral("compactSlider")},
                    {Value(u"Height"_qs, 28.0), Brush(u"BorderBrush"_qs, u"OztBorderBrush"_qs),
                     Value(u"SliderTrackTapBehavior.MoveToPoint"_qs, true)}));
    styles.Add(Rule(QStringLiteral("TextBlock"), {QStringLiteral("secondary")},
                    {Brush(u"Foreground"_qs, u"OztTextSecondaryBrush"_qs)}));
    styles.Add(Rule(QStringLiteral("TextBox"), {QStringLiteral("toolVal")},
                    {Brush(u"BorderBrush"_qs, u"OztBorderBrush"_qs), Value(u"CornerRadius"_qs, Radius(6)),
                     Value(u"Height"_qs, 28.0), Value(u"FontSize"_qs, 12.0)}));
    styles.Add(Rule(QStringLiteral("TextBox"), {QStringLiteral("toolVal"), QStringLiteral(":focus")},
                    {Brush(u"BorderBrush"_qs, u"OztAccentBrush"_qs)}));
    styles.Add(Rule(QStringLiteral("Grid"), {QStringLiteral("dimWhenDisabled"), QStringLiteral(":disabled")},
                    {Value(u"Opacity"_qs, 0.35)}));
    styles.Add(Rule(QStringLiteral("MenuItem"), {}, {Brush(u"Foreground"_qs, u"OztTextPrimaryBrush"_qs)}));
    styles.Add(Rule(QStringLiteral("MenuItem"), {QStringLiteral(":pointerover")},
                    {Brush(u"Background"_qs, u"OztButtonHoverBrush"_qs)}));
    styles.Add(
        Rule(QStringLiteral("MenuItem"), {QStringLiteral("current")}, {Brush(u"Foreground"_qs, u"OztAccentBrush"_qs)}));
}

} // namespace

ThemeStyles& ThemeStyles::Application()
{
    static ThemeStyles styles;
    static const bool loaded = [] {
        AddToolbarControlRules(styles);
        return true;
    }();
    Q_UNUSED(loaded);
    return styles;
}

void ThemeStyles::Add(StyleRule rule)
{
    m_rules.append(std::move(rule));
    emit Changed();
}

void ThemeStyles::Clear()
{
    if (m_rules.isEmpty())
        return;
    m_rules.clear();
    emit Changed();
}

std::optional<StyleValue> ThemeStyles::Find(const QString& typeKey, const QStringList& classes, const QString& name,
                                            const QString& property) const
{
    for (auto rule = m_rules.crbegin(); rule != m_rules.crend(); ++rule) {
        if (!rule->Matches(typeKey, classes, name))
            continue;
        for (auto setter = rule->Setters.crbegin(); setter != rule->Setters.crend(); ++setter) {
            if (setter->first == property)
                return setter->second;
        }
    }
    return std::nullopt;
}

} // namespace Ostrane::Themes
