#include "themes/ThemeStyles.h"

#include "themes/ControlStyles.h"

#include <QApplication>
#include <QPointer>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>

namespace Ostrane::Themes {

namespace {

// The elements' own lists, by element. Each match looks for one on every
// ancestor of its widget: a property lookup would first search the class's
// own properties each time. Never destroyed: lists of widgets that outlive
// the statics still leave it.
QHash<const QObject*, ThemeStyles*>& OwnLists()
{
    static auto* lists = new QHash<const QObject*, ThemeStyles*>;
    return *lists;
}

quint64 ChangeCount = 0;

bool LastStepMatches(const StyleSelector& selector, const StyleElement& element)
{
    const QList<QList<StyleStep>>& alternatives = selector.Alternatives();
    return std::any_of(alternatives.cbegin(), alternatives.cend(), [&](const QList<StyleStep>& steps) {
        return !steps.isEmpty() && steps.constLast().Matches(element);
    });
}

// One element matched inside a StyleMatchMemo's scope.
struct RememberedMatch
{
    // Null once the widget is gone: a new one may take its address.
    QPointer<const QWidget> Widget;
    QVarLengthArray<const QWidget*, 16> Ancestors;
    QString TypeKey;
    QStringList Classes;
    QString Name;
    QStringList States;
    bool TemplatePart = false;
    // For a part or an item of the widget's own element: that element's
    // look, which the selectors step up to first.
    QString Host;
    StyleMatches Matches;
};

struct MatchMemo
{
    int Depth = 0;
    QHash<const QWidget*, QList<RememberedMatch>> ByWidget;
};

MatchMemo& Matched()
{
    thread_local MatchMemo memo;
    return memo;
}

QVarLengthArray<const QWidget*, 16> AncestorsOf(const QWidget* widget)
{
    QVarLengthArray<const QWidget*, 16> ancestors;
    for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget())
        ancestors.append(w);
    return ancestors;
}

// Whether a match of element is remembered: a widget's own element, or a
// part or an item of it (the widget's element as its host stands for it).
bool Remembers(const StyleElement& element)
{
    if (Matched().Depth == 0 || element.Widget == nullptr)
        return false;
    if (element.Parent == nullptr)
        return !element.IsTemplatePart;
    const StyleElement& host = *element.Parent;
    return host.Parent == nullptr && host.Widget == element.Widget && !host.IsTemplatePart;
}

// The remembered match of an element, if any.
const RememberedMatch* FindMatch(const StyleElement& element, const QVarLengthArray<const QWidget*, 16>& ancestors,
                                 const QString& host)
{
    const auto found = Matched().ByWidget.constFind(element.Widget);
    if (found == Matched().ByWidget.cend())
        return nullptr;
    for (const RememberedMatch& known : *found) {
        if (known.Widget == element.Widget && known.TypeKey == element.TypeKey && known.Name == element.Name &&
            known.Classes == element.Classes && known.States == element.States &&
            known.TemplatePart == element.IsTemplatePart && known.Host == host && known.Ancestors == ancestors)
            return &known;
    }
    return nullptr;
}

bool SetsOneOf(const StyleRule& rule, const QList<QString>& properties)
{
    return std::any_of(rule.Setters.cbegin(), rule.Setters.cend(),
                       [&](const auto& setter) { return properties.contains(setter.first); });
}

StyleRule Normalised(StyleRule rule)
{
    rule.Selector = rule.EffectiveSelector();
    return rule;
}

} // namespace

ThemeStyles::ThemeStyles(QObject* parent)
    : QObject(parent)
{}

ThemeStyles::~ThemeStyles()
{
    ++ChangeCount;
    // An element's own list goes before the element's other children: what
    // they look up on their way out must not find it.
    if (parent() != nullptr) {
        if (const auto own = OwnLists().constFind(parent()); own != OwnLists().cend() && *own == this)
            OwnLists().erase(own);
    }
}

ThemeStyles& ThemeStyles::Application()
{
    static ThemeStyles styles;
    static const bool seeded = [] {
        for (StyleRule& rule : ControlStyles::Rules())
            styles.m_rules.append(Normalised(std::move(rule)));
        return true;
    }();
    Q_UNUSED(seeded);
    return styles;
}

ThemeStyles& ThemeStyles::Of(QWidget* element)
{
    if (auto* existing = const_cast<ThemeStyles*>(Find(element)))
        return *existing;
    auto* styles = new ThemeStyles(element);
    OwnLists().insert(element, styles);
    return *styles;
}

const ThemeStyles* ThemeStyles::Find(const QWidget* element)
{
    return OwnLists().value(element, nullptr);
}

void ThemeStyles::ForgetCandidates()
{
    ++ChangeCount;
    m_candidates.clear();
    m_stepsBelowThrough.clear();
    StyleMatchMemo::ForgetAll();
}

quint64 ThemeStyles::Generation()
{
    return ChangeCount;
}

QList<qsizetype> ThemeStyles::CandidatesFor(const StyleElement& element, const QString& key) const
{
    if (const auto found = m_candidates.constFind(key); found != m_candidates.cend())
        return *found;
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (LastStepMatches(m_rules.at(i).Selector, element))
            candidates.append(i);
    }
    if (m_candidates.size() >= StyleElement::MaxKeptLooks)
        m_candidates.clear();
    m_candidates.insert(key, candidates);
    return candidates;
}

void ThemeStyles::Add(StyleRule rule)
{
    ForgetCandidates();
    m_rules.append(Normalised(std::move(rule)));
    WatchFocusWithin(m_rules.constLast());
    emit Changed();
}

void ThemeStyles::Add(const QList<StyleRule>& rules)
{
    ForgetCandidates();
    for (const StyleRule& rule : rules) {
        m_rules.append(Normalised(rule));
        WatchFocusWithin(m_rules.constLast());
    }
    emit Changed();
}

void ThemeStyles::WatchFocusWithin(const StyleRule& rule)
{
    static bool watching = false;
    if (watching || qApp == nullptr)
        return;
    const QList<QList<StyleStep>>& alternatives = rule.Selector.Alternatives();
    const bool selects = std::any_of(alternatives.cbegin(), alternatives.cend(), [](const QList<StyleStep>& steps) {
        return std::any_of(steps.cbegin(), steps.cend(),
                           [](const StyleStep& step) { return step.States.contains(u"focus-within"_qs); });
    });
    if (!selects)
        return;
    watching = true;
    // Only the widgets that enter or leave the state restyle (the ancestors
    // the old and the new focus widget do not share), and of those only the
    // ones a rule selects through it.
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        const QString state = u"focus-within"_qs;
        const auto restyle = [&state](QWidget* from, QWidget* other) {
            for (QWidget* w = from; w != nullptr; w = w->parentWidget()) {
                if (other != nullptr && (w == other || w->isAncestorOf(other)))
                    return;
                if (SelectsOwnLookThrough(w, state)) {
                    QEvent restyled(QEvent::StyleChange);
                    QCoreApplication::sendEvent(w, &restyled);
                }
                if (SelectsBelowThrough(w, state)) {
                    for (QWidget* child : w->findChildren<QWidget*>()) {
                        QEvent restyled(QEvent::StyleChange);
                        QCoreApplication::sendEvent(child, &restyled);
                    }
                }
                if (w->isWindow())
                    return;
            }
        };
        restyle(old, now);
        restyle(now, old);
    });
}

void ThemeStyles::Clear()
{
    if (m_rules.isEmpty())
        return;
    ForgetCandidates();
    m_rules.clear();
    emit Changed();
}

void ThemeStyles::Collect(const StyleElement& element, StyleMatches& matches) const
{
    Collect(element, element.LookKey(), matches);
}

void ThemeStyles::Collect(const StyleElement& element, const QString& lookKey, StyleMatches& matches) const
{
    matches.BeginList();
    for (const qsizetype index : CandidatesFor(element, lookKey)) {
        const StyleRule& rule = m_rules.at(index);
        bool conditional = false;
        int specificity = 0;
        if (!rule.Selector.Matches(element, &conditional, &specificity))
            continue;
        for (const auto& [property, value] : rule.Setters)
            matches.Set(property, value, conditional, specificity);
    }
}

StyleMatches ThemeStyles::MatchFor(const StyleElement& element)
{
    const bool remembers = Remembers(element);
    QVarLengthArray<const QWidget*, 16> ancestors;
    QString host;
    if (remembers) {
        ancestors = AncestorsOf(element.Widget);
        if (element.Parent != nullptr)
            host = element.Parent->LookKey();
        if (const RememberedMatch* known = FindMatch(element, ancestors, host))
            return known->Matches;
    }
    StyleMatches matches = Collected(element);
    if (remembers) {
        Matched().ByWidget[element.Widget].append({element.Widget, ancestors, element.TypeKey, element.Classes,
                                                   element.Name, element.States, element.IsTemplatePart, host,
                                                   matches});
    }
    return matches;
}

StyleMatches ThemeStyles::Collected(const StyleElement& element)
{
    const StyleAncestorMemo memo;
    // Every list finds its candidates under the same key.
    const QString lookKey = element.LookKey();
    StyleMatches matches;
    Application().Collect(element, lookKey, matches);
    QVarLengthArray<const ThemeStyles*, 8> own;
    for (const QWidget* w = element.Widget; w != nullptr; w = w->parentWidget()) {
        if (const ThemeStyles* list = Find(w))
            own.append(list);
    }
    for (auto it = own.crbegin(); it != own.crend(); ++it)
        (*it)->Collect(element, lookKey, matches);
    return matches;
}

bool ThemeStyles::AnyCandidate(const StyleElement& element, const std::function<bool(const StyleRule&)>& test)
{
    const QString lookKey = element.LookKey();
    const auto any = [&](const ThemeStyles& list) {
        const QList<qsizetype> candidates = list.CandidatesFor(element, lookKey);
        return std::any_of(candidates.cbegin(), candidates.cend(),
                           [&](qsizetype index) { return test(list.m_rules.at(index)); });
    };
    if (any(Application()))
        return true;
    for (const QWidget* w = element.Widget; w != nullptr; w = w->parentWidget()) {
        if (const ThemeStyles* list = Find(w); list != nullptr && any(*list))
            return true;
    }
    return false;
}

bool ThemeStyles::MaySet(const StyleElement& element, const QList<QString>& properties)
{
    return AnyCandidate(element, [&](const StyleRule& rule) { return SetsOneOf(rule, properties); });
}

bool ThemeStyles::MaySetThroughAncestors(const StyleElement& element, const QList<QString>& properties)
{
    return AnyCandidate(element, [&](const StyleRule& rule) {
        const QList<QList<StyleStep>>& alternatives = rule.Selector.Alternatives();
        return SetsOneOf(rule, properties) &&
               std::any_of(alternatives.cbegin(), alternatives.cend(), [&](const QList<StyleStep>& steps) {
                   return steps.size() > 1 && steps.constLast().Matches(element);
               });
    });
}

bool ThemeStyles::HasStepBelowThrough(const StyleElement& element, const QString& state) const
{
    // A step is matched against the element alone: its look decides.
    const QString key = element.LookKey() + QChar(0x1d) + state;
    if (const auto known = m_stepsBelowThrough.constFind(key); known != m_stepsBelowThrough.cend())
        return *known;
    const bool found = std::any_of(m_rules.cbegin(), m_rules.cend(), [&](const StyleRule& rule) {
        const QList<QList<StyleStep>>& alternatives = rule.Selector.Alternatives();
        return std::any_of(alternatives.cbegin(), alternatives.cend(), [&](const QList<StyleStep>& steps) {
            for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
                const StyleStep::Relation next = steps.at(i + 1).ToPrevious;
                if ((next == StyleStep::Relation::Descendant || next == StyleStep::Relation::Child) &&
                    steps.at(i).States.contains(state) && steps.at(i).Matches(element))
                    return true;
            }
            return false;
        });
    });
    if (m_stepsBelowThrough.size() >= StyleElement::MaxKeptLooks)
        m_stepsBelowThrough.clear();
    m_stepsBelowThrough.insert(key, found);
    return found;
}

bool ThemeStyles::HasLastStepThrough(const StyleElement& element, const QString& state) const
{
    return std::any_of(m_rules.cbegin(), m_rules.cend(), [&](const StyleRule& rule) {
        const QList<QList<StyleStep>>& alternatives = rule.Selector.Alternatives();
        return std::any_of(alternatives.cbegin(), alternatives.cend(), [&](const QList<StyleStep>& steps) {
            return !steps.isEmpty() && steps.constLast().States.contains(state) && steps.constLast().Matches(element);
        });
    });
}

bool ThemeStyles::SelectsOwnLookThrough(const QWidget* element, const QString& state)
{
    StyleElement target = StyleElement::Of(element);
    if (!target.States.contains(state))
        target.States.append(state);
    if (Application().HasLastStepThrough(target, state))
        return true;
    for (const QWidget* w = element; w != nullptr; w = w->parentWidget()) {
        if (const ThemeStyles* list = Find(w); list != nullptr && list->HasLastStepThrough(target, state))
            return true;
    }
    return false;
}

bool ThemeStyles::SelectsBelowThrough(const QWidget* element, const QString& state)
{
    StyleElement target = StyleElement::Of(element);
    if (!target.States.contains(state))
        target.States.append(state);
    if (Application().HasStepBelowThrough(target, state))
        return true;
    for (const QWidget* w = element; w != nullptr; w = w->parentWidget()) {
        if (const ThemeStyles* list = Find(w); list != nullptr && list->HasStepBelowThrough(target, state))
            return true;
    }
    return false;
}

std::optional<StyleValue> ThemeStyles::Find(const QString& typeKey, const QStringList& classes, const QString& name,
                                            const QString& property, const QStringList& states) const
{
    StyleElement element;
    element.TypeKey = typeKey;
    element.Classes = classes;
    element.Name = name;
    element.States = states;
    StyleMatches matches;
    Collect(element, matches);
    return matches.Find(property);
}

std::optional<StyleValue> ThemeStyles::FindFor(const QWidget* element, const QString& typeKey,
                                               const QStringList& classes, const QStringList& states,
                                               const QString& property)
{
    StyleElement target = StyleElement::Of(element);
    target.TypeKey = typeKey;
    target.Classes = classes;
    target.States = states;
    return MatchFor(target).Find(property);
}

StyleMatchMemo::StyleMatchMemo()
{
    if (Matched().Depth++ == 0)
        Matched().ByWidget.clear();
}

StyleMatchMemo::~StyleMatchMemo()
{
    if (--Matched().Depth == 0)
        Matched().ByWidget.clear();
}

void StyleMatchMemo::ForgetAll()
{
    if (Matched().Depth > 0)
        Matched().ByWidget.clear();
}

} // namespace Ostrane::Themes
