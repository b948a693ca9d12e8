#include "themes/ThemeStyles.h"

#include "themes/ControlStyles.h"

#include <QWidget>

namespace Ostrane::Themes {

namespace {

const char* const StylesProperty = "themeStyles";

} // namespace

ThemeStyles::ThemeStyles(QObject* parent)
    : QObject(parent)
{}

ThemeStyles& ThemeStyles::Application()
{
    static ThemeStyles styles;
    static const bool seeded = [] {
        styles.m_rules = ControlStyles::Rules();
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
    m_rules.append(std::move(rule));
    emit Changed();
}

void ThemeStyles::Add(const QList<StyleRule>& rules)
{
    m_rules.append(rules);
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
                                            const QString& property, const QStringList& states) const
{
    for (auto rule = m_rules.crbegin(); rule != m_rules.crend(); ++rule) {
        if (!rule->Matches(typeKey, classes, name, states))
            continue;
        for (auto setter = rule->Setters.crbegin(); setter != rule->Setters.crend(); ++setter) {
            if (setter->first == property)
                return setter->second;
        }
    }
    return std::nullopt;
}

std::optional<StyleValue> ThemeStyles::FindFor(const QWidget* element, const QString& typeKey,
                                               const QStringList& classes, const QStringList& states,
                                               const QString& property)
{
    const QString name = element->objectName();
    for (const QWidget* w = element; w != nullptr; w = w->parentWidget()) {
        if (const ThemeStyles* own = Find(w)) {
            if (auto value = own->Find(typeKey, classes, name, property, states))
                return value;
        }
    }
    return Application().Find(typeKey, classes, name, property, states);
}

} // namespace Ostrane::Themes
