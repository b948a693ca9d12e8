#pragma once

#include "themes/StyleElement.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Themes {

// One compound step of a selector: Type.class#name:state:not(...), and how
// it relates to the step before it.
struct StyleStep
{
    enum class Relation
    {
        None,       // the first step
        Descendant, // "A B"
        Child,      // "A > B"
        Template,   // "A /template/ B": B is a part of A's template
    };

    Relation ToPrevious = Relation::None;
    QString Type; // empty: any type
    QStringList Classes;
    QString Name;
    QStringList States;
    QList<StyleStep> Not; // steps none of which may match

    bool Matches(const StyleElement& element) const;
    bool IsConditional() const { return !Classes.isEmpty() || !States.isEmpty() || !Not.isEmpty(); }
    // Names count above classes and states, and those above types.
    int Specificity() const;
};

// A selector: alternatives (joined by commas), each a chain of steps
// matched from the last step, which names the element, back to the first.
class StyleSelector
{
public:
    StyleSelector() = default;
    // Text in the selector syntax ("Button.primary:pointerover /template/
    // ContentPresenter#PART_ContentPresenter, ..."); a malformed text gives
    // a selector that matches nothing.
    static StyleSelector Parse(QStringView text);
    // A single step, as the plain rule fields describe it.
    static StyleSelector Of(StyleStep step);
    // The presenter part of control's template, plain
    // ("#PART_ContentPresenter") or continuous ("#PART_ContinuousPresenter"):
    // where the state looks of buttons go.
    static StyleSelector PresentersOf(const StyleStep& control);

    bool IsEmpty() const { return m_alternatives.isEmpty(); }
    bool IsValid() const { return m_valid; }
    // The first alternative that matches; conditional tells whether it
    // switches on by a class or state, specificity sums its steps'.
    bool Matches(const StyleElement& element, bool* conditional = nullptr, int* specificity = nullptr) const;

    const QList<QList<StyleStep>>& Alternatives() const { return m_alternatives; }

private:
    static bool MatchFrom(const QList<StyleStep>& steps, qsizetype index, const StyleElement& element);

    QList<QList<StyleStep>> m_alternatives;
    bool m_valid = true;
};

} // namespace Ostrane::Themes
