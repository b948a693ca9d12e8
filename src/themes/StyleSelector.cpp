#include "themes/StyleSelector.h"

#include <QWidget>

#include <algorithm>

namespace Ostrane::Themes {

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
}

class Parser
{
public:
    explicit Parser(QStringView text)
        : m_text(text)
    {}

    bool ParseAll(QList<QList<StyleStep>>& alternatives)
    {
        while (true) {
            QList<StyleStep> chain;
            if (!ParseChain(chain))
                return false;
            alternatives.append(std::move(chain));
            SkipSpaces();
            if (AtEnd())
                return true;
            if (!Eat(QLatin1Char(',')))
                return false;
        }
    }

    bool ParseCompound(StyleStep& step)
    {
        step.Type = Name();
        bool any = !step.Type.isEmpty();
        while (!AtEnd()) {
            const QChar c = Peek();
            if (c == QLatin1Char('.')) {
                ++m_pos;
                const QString name = Name();
                if (name.isEmpty())
                    return false;
                step.Classes.append(name);
            } else if (c == QLatin1Char('#')) {
                ++m_pos;
                step.Name = Name();
                if (step.Name.isEmpty())
                    return false;
            } else if (c == QLatin1Char(':')) {
                ++m_pos;
                const QString name = Name();
                if (name == QLatin1String("not")) {
                    if (!Eat(QLatin1Char('(')))
                        return false;
                    SkipSpaces();
                    StyleStep negated;
                    if (!ParseCompound(negated))
                        return false;
                    SkipSpaces();
                    if (!Eat(QLatin1Char(')')))
                        return false;
                    step.Not.append(std::move(negated));
                } else if (name.isEmpty()) {
                    return false;
                } else {
                    step.States.append(name);
                }
            } else {
                break;
            }
            any = true;
        }
        return any;
    }

private:
    bool ParseChain(QList<StyleStep>& chain)
    {
        SkipSpaces();
        StyleStep::Relation relation = StyleStep::Relation::None;
        while (true) {
            StyleStep step;
            step.ToPrevious = relation;
            if (!ParseCompound(step))
                return false;
            chain.append(std::move(step));
            const bool spaced = SkipSpaces();
            if (AtEnd() || Peek() == QLatin1Char(','))
                return true;
            if (Eat(QLatin1Char('>'))) {
                relation = StyleStep::Relation::Child;
            } else if (m_text.mid(m_pos).startsWith(QLatin1String("/template/"))) {
                m_pos += 10;
                relation = StyleStep::Relation::Template;
            } else if (spaced) {
                relation = StyleStep::Relation::Descendant;
            } else {
                return false;
            }
            SkipSpaces();
        }
    }

    QString Name()
    {
        const qsizetype start = m_pos;
        while (!AtEnd() && IsNameChar(Peek()))
            ++m_pos;
        return m_text.mid(start, m_pos - start).toString();
    }

    bool SkipSpaces()
    {
        const qsizetype start = m_pos;
        while (!AtEnd() && Peek().isSpace())
            ++m_pos;
        return m_pos > start;
    }

    bool Eat(QChar c)
    {
        if (AtEnd() || Peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    QChar Peek() const { return m_text.at(m_pos); }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// The element a selector steps up to: a part's or an item's own parent,
// else the element of its widget's parent (in scratch outside a memo's
// scope); none at the top. Read in place: a walk up the ancestors for each
// rule copies no element.
const StyleElement* ParentOf(const StyleElement& element, StyleElement& scratch)
{
    if (element.Parent != nullptr)
        return element.Parent;
    const QWidget* parent = element.Widget != nullptr ? element.Widget->parentWidget() : nullptr;
    return parent != nullptr ? &StyleAncestorMemo::Of(parent, scratch) : nullptr;
}

} // namespace

bool StyleStep::Matches(const StyleElement& element) const
{
    if (!Type.isEmpty() && Type != element.TypeKey)
        return false;
    if (!Name.isEmpty() && Name != element.Name)
        return false;
    const auto contained = [](const QStringList& required, const QStringList& present) {
        return std::all_of(required.cbegin(), required.cend(),
                           [&](const QString& one) { return present.contains(one); });
    };
    if (!contained(Classes, element.Classes) || !contained(States, element.States))
        return false;
    return std::none_of(Not.cbegin(), Not.cend(), [&](const StyleStep& step) { return step.Matches(element); });
}

int StyleStep::Specificity() const
{
    int specificity =
        (Name.isEmpty() ? 0 : 10000) + 100 * int(Classes.size() + States.size()) + (Type.isEmpty() ? 0 : 1);
    for (const StyleStep& step : Not)
        specificity += step.Specificity();
    return specificity;
}

StyleSelector StyleSelector::Parse(QStringView text)
{
    StyleSelector selector;
    Parser parser(text);
    if (!parser.ParseAll(selector.m_alternatives)) {
        selector.m_alternatives.clear();
        selector.m_valid = false;
    }
    return selector;
}

StyleSelector StyleSelector::Of(StyleStep step)
{
    StyleSelector selector;
    selector.m_alternatives.append({std::move(step)});
    return selector;
}

StyleSelector StyleSelector::PresentersOf(const StyleStep& control)
{
    StyleSelector selector;
    for (const char* name : {"PART_ContentPresenter", "PART_ContinuousPresenter"}) {
        StyleStep presenter;
        presenter.ToPrevious = StyleStep::Relation::Template;
        presenter.Type = QStringLiteral("ContentPresenter");
        presenter.Name = QString::fromLatin1(name);
        selector.m_alternatives.append({control, presenter});
    }
    return selector;
}

bool StyleSelector::Matches(const StyleElement& element, bool* conditional, int* specificity) const
{
    for (const QList<StyleStep>& steps : m_alternatives) {
        if (!MatchFrom(steps, steps.size() - 1, element))
            continue;
        if (conditional != nullptr)
            *conditional =
                std::any_of(steps.cbegin(), steps.cend(), [](const StyleStep& s) { return s.IsConditional(); });
        if (specificity != nullptr) {
            *specificity = 0;
            for (const StyleStep& step : steps)
                *specificity += step.Specificity();
        }
        return true;
    }
    return false;
}

bool StyleSelector::MatchFrom(const QList<StyleStep>& steps, qsizetype index, const StyleElement& element)
{
    const StyleStep& step = steps.at(index);
    if (!step.Matches(element))
        return false;
    if (index == 0)
        return step.ToPrevious == StyleStep::Relation::None && !element.IsTemplatePart;
    switch (step.ToPrevious) {
    case StyleStep::Relation::Template:
        return element.IsTemplatePart && element.Parent != nullptr && MatchFrom(steps, index - 1, *element.Parent);
    case StyleStep::Relation::Child: {
        if (element.IsTemplatePart)
            return false;
        StyleElement scratch;
        const StyleElement* parent = ParentOf(element, scratch);
        return parent != nullptr && MatchFrom(steps, index - 1, *parent);
    }
    case StyleStep::Relation::Descendant: {
        if (element.IsTemplatePart)
            return false;
        StyleElement scratch;
        for (const StyleElement* ancestor = ParentOf(element, scratch); ancestor != nullptr;
             ancestor = ParentOf(*ancestor, scratch)) {
            if (MatchFrom(steps, index - 1, *ancestor))
                return true;
        }
        return false;
    }
    case StyleStep::Relation::None:
        break;
    }
    return false;
}

} // namespace Ostrane::Themes
