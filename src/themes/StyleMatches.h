#pragma once

#include "themes/StyleValue.h"

#include <QHash>
#include <QString>

#include <optional>

namespace Ostrane::Themes {

// The values the rules give one element, by property, in their two ranks:
// rules that switch on by a class or state, and plain rules (type, name and
// template steps only). Within a rank the rule applied last holds, except
// that within one list a rule does not undo a more specific one (more
// names, then more classes and states, then more types), so
// "TextBox.toolVal:focus" keeps
// its look against a later "TextBox:focus". A later list overrides an
// earlier one whatever their specificity.
class StyleMatches
{
public:
    // The rules that follow come from the next list.
    void BeginList() { ++m_list; }

    void Set(const QString& property, const StyleValue& value, bool conditional, int specificity = 0)
    {
        QHash<QString, Entry>& rank = conditional ? m_conditional : m_plain;
        const auto it = rank.constFind(property);
        if (it != rank.cend() && it->List == m_list && it->Specificity > specificity)
            return;
        rank.insert(property, Entry{value, specificity, m_list});
    }

    // A conditional rule's value, else the template's, else a plain rule's.
    std::optional<StyleValue> Find(const QString& property,
                                   const std::optional<StyleValue>& templateValue = std::nullopt) const
    {
        if (const auto it = m_conditional.constFind(property); it != m_conditional.cend())
            return it->Value;
        if (templateValue)
            return templateValue;
        if (const auto it = m_plain.constFind(property); it != m_plain.cend())
            return it->Value;
        return std::nullopt;
    }

    bool IsEmpty() const { return m_conditional.isEmpty() && m_plain.isEmpty(); }

private:
    struct Entry
    {
        StyleValue Value;
        int Specificity = 0;
        int List = 0;
    };

    QHash<QString, Entry> m_conditional;
    QHash<QString, Entry> m_plain;
    int m_list = 0;
};

} // namespace Ostrane::Themes
