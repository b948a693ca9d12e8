#pragma once

#include "themes/StyleValue.h"

#include <QHash>
#include <QString>

#include <optional>

namespace Ostrane::Themes {

// The values the rules give one element, by property, in their two ranks:
// rules that switch on by a class or state, and plain rules (type, name and
// template steps only). Within a rank the rule applied last holds.
class StyleMatches
{
public:
    void Set(const QString& property, const StyleValue& value, bool conditional)
    {
        (conditional ? m_conditional : m_plain).insert(property, value);
    }

    // A conditional rule's value, else the template's, else a plain rule's.
    std::optional<StyleValue> Find(const QString& property,
                                   const std::optional<StyleValue>& templateValue = std::nullopt) const
    {
        if (const auto it = m_conditional.constFind(property); it != m_conditional.cend())
            return *it;
        if (templateValue)
            return templateValue;
        if (const auto it = m_plain.constFind(property); it != m_plain.cend())
            return *it;
        return std::nullopt;
    }

    bool IsEmpty() const { return m_conditional.isEmpty() && m_plain.isEmpty(); }

private:
    QHash<QString, StyleValue> m_conditional;
    QHash<QString, StyleValue> m_plain;
};

} // namespace Ostrane::Themes
