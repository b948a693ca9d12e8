#pragma once

#include "themes/StyleSelector.h"
#include "themes/StyleValue.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Ostrane::Themes {

// A style as data: a selector and its setters, in order. A rule either
// carries a parsed Selector or the fields of a single step: controls of
// TypeKey (empty: any type) that carry every class in Classes, are in
// every state of States ("pointerover", "pressed", "focus-visible" ...)
// and, when Name is set, have that object name.
struct StyleRule
{
    QString TypeKey;
    QStringList Classes;
    QString Name;
    QList<QPair<QString, StyleValue>> Setters;
    QStringList States;
    StyleSelector Selector;

    static StyleRule Of(QStringView selector, QList<QPair<QString, StyleValue>> setters)
    {
        StyleRule rule;
        rule.Selector = StyleSelector::Parse(selector);
        rule.Setters = std::move(setters);
        return rule;
    }

    // This rule's step, reaching the presenter of the control's template
    // instead of the control.
    StyleRule OnPresenters() const
    {
        StyleRule rule = *this;
        rule.Selector = StyleSelector::PresentersOf(EffectiveSelector().Alternatives().value(0).value(0));
        return rule;
    }

    // The selector, made from the step fields when none was parsed.
    StyleSelector EffectiveSelector() const
    {
        if (!Selector.IsEmpty() || !Selector.IsValid())
            return Selector;
        StyleStep step;
        step.Type = TypeKey;
        step.Classes = Classes;
        step.Name = Name;
        step.States = States;
        return StyleSelector::Of(std::move(step));
    }
};

} // namespace Ostrane::Themes
