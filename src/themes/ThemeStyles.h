#pragma once

#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleRule.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace Ostrane::Themes {

// A list of styles, evaluated by controls against their type key, style
// classes, states, name and ancestors. A rule that switches on by a class
// or state outranks a plain one; among equals the one applied later wins,
// and the application's list is applied before the lists that an element
// or its ancestors carry (outermost first), which reach only their
// subtree. UI thread only.
class ThemeStyles : public QObject
{
    Q_OBJECT

public:
    explicit ThemeStyles(QObject* parent = nullptr);
    ~ThemeStyles() override;

    static ThemeStyles& Application();
    // The element's own list, made on first use (owned by the element).
    static ThemeStyles& Of(QWidget* element);
    static const ThemeStyles* Find(const QWidget* element);

    void Add(StyleRule rule);
    void Add(const QList<StyleRule>& rules);
    void Clear();

    // Adds this list's values for element to matches.
    void Collect(const StyleElement& element, StyleMatches& matches) const;
    // All lists that reach element (the application's, then those of the
    // widget that hosts it and its ancestors, outermost first).
    static StyleMatches MatchFor(const StyleElement& element);
    // Whether a rule of those lists that may select element sets one of
    // properties: when none does, MatchFor gives none of them, and a caller
    // after only those can skip it.
    static bool MaySet(const StyleElement& element, const QList<QString>& properties);
    // Whether a rule of those lists that may select element and sets one
    // of properties selects it through its ancestors: what MatchFor gives
    // for them may then change with the ancestors alone.
    static bool MaySetThroughAncestors(const StyleElement& element, const QList<QString>& properties);
    // Counts the changes of every list (rules added or cleared, a list
    // gone): what was matched at one count holds for the same element
    // under the same lists while the count stays.
    static quint64 Generation();

    // Whether a rule that reaches element selects elements below it
    // through state on it ("Border.pillGroup:pointerover Border.pillChip"):
    // they restyle when element enters or leaves the state.
    static bool SelectsBelowThrough(const QWidget* element, const QString& state);

    // One list's value for a single step, as a control without ancestors.
    std::optional<StyleValue> Find(const QString& typeKey, const QStringList& classes, const QString& name,
                                   const QString& property, const QStringList& states = {}) const;
    static std::optional<StyleValue> FindFor(const QWidget* element, const QString& typeKey, const QStringList& classes,
                                             const QStringList& states, const QString& property);

signals:
    void Changed();

private:
    // Whether test holds for a rule of the lists that reach element whose
    // last step matches it.
    static bool AnyCandidate(const StyleElement& element, const std::function<bool(const StyleRule&)>& test);
    // The indexes of the rules whose last step matches an element of this
    // look: type, classes, name, states and whether it is a template part
    // (lookKey, which every list reads alike).
    QList<qsizetype> CandidatesFor(const StyleElement& element, const QString& lookKey) const;
    // Every list's values for element, matched now.
    static StyleMatches Collected(const StyleElement& element);
    void Collect(const StyleElement& element, const QString& lookKey, StyleMatches& matches) const;
    bool HasStepBelowThrough(const StyleElement& element, const QString& state) const;
    // Whether a rule's last step names state and matches element: its own
    // look switches with the state.
    bool HasLastStepThrough(const StyleElement& element, const QString& state) const;
    static bool SelectsOwnLookThrough(const QWidget* element, const QString& state);
    void ForgetCandidates();
    // A rule that selects ":focus-within" has the ancestors of the focus
    // widget restyle whenever the focus moves.
    void WatchFocusWithin(const StyleRule& rule);

    QList<StyleRule> m_rules;
    // Elements of one look share their candidates: most rules fall at their
    // last step, so only the rest walk up the ancestors.
    mutable QHash<QString, QList<qsizetype>> m_candidates;
    // HasStepBelowThrough by look and state: it walks every rule, and runs
    // as the pointer enters and leaves each bordered element.
    mutable QHash<QString, bool> m_stepsBelowThrough;
};

// While one lives on this thread, a widget's element, and each part or item
// of it, is matched once: a pass over a tree its controls have just styled
// (reading their layout values) takes the matches they made. The element's
// ancestors, and for a part its host's element as given, are part of what is
// remembered; a changed element (StyleAncestorMemo::Forget) or a rule added
// or removed forgets every match.
class StyleMatchMemo
{
public:
    StyleMatchMemo();
    ~StyleMatchMemo();
    StyleMatchMemo(const StyleMatchMemo&) = delete;
    StyleMatchMemo& operator=(const StyleMatchMemo&) = delete;

    static void ForgetAll();
};

} // namespace Ostrane::Themes
