#include "themes/ThemeStyles.h"

namespace Ostrane::Themes {

ThemeStyles& ThemeStyles::Application()
{
    static ThemeStyles styles;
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
