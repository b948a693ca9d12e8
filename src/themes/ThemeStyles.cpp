#include "themes/ThemeStyles.h"

#include "themes/ControlStyles.h"

#include <QVarLengthArray>
#include <QWidget>

namespace Ostrane::Themes {

namespace {

const char* const StylesProperty = "themeStyles";

StyleRule Normalised(StyleRule rule)
{
    rule.Selector = rule.EffectiveSelector();
    return rule;
}

} // namespace

ThemeStyles::ThemeStyles(QObject* parent)
    : QObject(parent)
{}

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
    element->setProperty(StylesProperty, QVariant::fromValue(static_cast<QObject*>(styles)));
    return *styles;
}

const ThemeStyles* ThemeStyles::Find(const QWidget* element)
{
    const QVariant value = element->property(StylesProperty);
    return value.isValid() ? qobject_cast<const ThemeStyles*>(value.value<QObject*>()) : nullptr;
}

void ThemeStyles::Add(StyleRule rule)
{
    m_rules.append(Normalised(std::move(rule)));
    emit Changed();
}

void ThemeStyles::Add(const QList<StyleRule>& rules)
{
    for (const StyleRule& rule : rules)
        m_rules.append(Normalised(rule));
    emit Changed();
}

void ThemeStyles::Clear()
{
    if (m_rules.isEmpty())
        return;
    m_rules.clear();
    emit Changed();
}

void ThemeStyles::Collect(const StyleElement& element, StyleMatches& matches) const
{
    for (const StyleRule& rule : m_rules) {
        bool conditional = false;
        if (!rule.Selector.Matches(element, &conditional))
            continue;
        for (const auto& [property, value] : rule.Setters)
            matches.Set(property, value, conditional);
    }
}

StyleMatches ThemeStyles::MatchFor(const StyleElement& element)
{
    StyleMatches matches;
    Application().Collect(element, matches);
    QVarLengthArray<const ThemeStyles*, 8> own;
    for (const QWidget* w = element.Widget; w != nullptr; w = w->parentWidget()) {
        if (const ThemeStyles* list = Find(w))
            own.append(list);
    }
    for (auto it = own.crbegin(); it != own.crend(); ++it)
        (*it)->Collect(element, matches);
    return matches;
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

} // namespace Ostrane::Themes
