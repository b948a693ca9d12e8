#include "themes/PillStyles.h"

#include "themes/ThemeStyles.h"

#include <QBrush>
#include <QColor>

namespace Ostrane::Themes {

namespace {

StyleRule Rule(const QString& type, const QString& styleClass, const QString& property, StyleValue value)
{
    StyleRule rule;
    rule.TypeKey = type;
    rule.Classes = {styleClass};
    rule.Setters.append({property, std::move(value)});
    return rule;
}

StyleValue Solid(QRgb argb)
{
    return StyleValue::Of(QBrush(QColor::fromRgba(argb)));
}

} // namespace

QList<StyleRule> PillStyles::Rules()
{
    const QString text = QStringLiteral("TextBlock");
    const QString border = QStringLiteral("Border");
    const QString foreground = QStringLiteral("Foreground");
    return {
        Rule(text, QStringLiteral("pillText"), foreground, Solid(0xFFFFFFFF)),
        Rule(text, QStringLiteral("pillLabel"), foreground, Solid(0xB8FFFFFF)),
        Rule(text, QStringLiteral("pillValue"), foreground, Solid(0xFFFFFFFF)),
        Rule(text, QStringLiteral("fineStep2"), foreground, Solid(0x5CFFFFFF)),
        Rule(text, QStringLiteral("fineStep1"), foreground, Solid(0x99FFFFFF)),
        Rule(text, QStringLiteral("fineCurrent"), foreground, StyleValue::Resource(QStringLiteral("OztAccentBrush"))),
        // Transparent, not empty: the whole group takes the pointer.
        Rule(border, QStringLiteral("pillGroup"), QStringLiteral("Background"), Solid(0x00FFFFFF)),
        Rule(border, QStringLiteral("pillChip"), QStringLiteral("Background"), Solid(0x1FFFFFFF)),
    };
}

void PillStyles::IncludeInto(QWidget* element)
{
    ThemeStyles::Of(element).Add(Rules());
}

} // namespace Ostrane::Themes
