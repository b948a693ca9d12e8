#include "controls/StyleValues.h"

#include "themes/StyleValueResolution.h"
#include "themes/ThemeStyles.h"

#include <QWidget>

namespace Ostrane::Controls {

namespace {

Themes::StyleElement ControlElement(const QWidget* control, QString typeKey, QStringList states)
{
    Themes::StyleElement element;
    element.TypeKey = std::move(typeKey);
    element.Classes = Themes::StyleElement::ClassesOf(control);
    element.Name = control->objectName();
    element.States = std::move(states);
    element.Widget = control;
    return element;
}

} // namespace

StyleValues::StyleValues(const QWidget* control, QString typeKey, QStringList states)
    : m_control(control)
    , m_element(ControlElement(control, std::move(typeKey), std::move(states)))
{
    m_matches = Themes::ThemeStyles::MatchFor(m_element);
    m_theme = control->property(ThemeProperty).value<Themes::ControlThemePtr>();
}

bool StyleValues::MayFind(const QWidget* control, const QString& typeKey, const QList<QString>& properties,
                          const QStringList& states)
{
    if (control->dynamicPropertyNames().contains(ThemeProperty))
        return true;
    return Themes::ThemeStyles::MaySet(ControlElement(control, typeKey, states), properties);
}

StyleValues::StyleValues(const StyleValues& owner, const Themes::TemplatePart& part)
    : m_control(owner.m_control)
    , m_owner(&owner)
    , m_part(&part)
{
    m_element.TypeKey = part.TypeKey;
    m_element.Classes = part.Classes;
    m_element.Name = part.Name;
    m_element.Widget = owner.m_control;
    m_element.Parent = &owner.m_element;
    m_element.IsTemplatePart = true;
    m_matches = Themes::ThemeStyles::MatchFor(m_element);
}

QStringList StyleValues::StatesOf(const QWidget* widget)
{
    QStringList states;
    if (widget->underMouse())
        states.append(QStringLiteral("pointerover"));
    if (!widget->isEnabled())
        states.append(QStringLiteral("disabled"));
    if (widget->hasFocus())
        states.append(QStringLiteral("focus"));
    return states;
}

void StyleValues::SetLocal(const QString& property, Themes::StyleValue value)
{
    m_local.append({property, std::move(value)});
}

std::optional<Themes::StyleValue> StyleValues::Find(const QString& property) const
{
    for (auto it = m_local.crbegin(); it != m_local.crend(); ++it) {
        if (it->first == property)
            return it->second;
    }
    std::optional<Themes::StyleValue> templateValue;
    if (m_part != nullptr) {
        if (const Themes::TemplateValue* own = m_part->Find(property))
            templateValue = own->BoundTo.isEmpty() ? std::optional(own->Value) : m_owner->Find(own->BoundTo);
    }
    if (auto styled = m_matches.Find(property, templateValue)) {
        // A rule on a part may bind it to the templated control's value.
        if (styled->IsTemplatedParentBinding())
            return m_owner != nullptr ? m_owner->Find(styled->TemplatedParentProperty) : std::nullopt;
        return styled;
    }
    if (m_theme) {
        if (const Themes::StyleValue* themed = m_theme->Find(property))
            return *themed;
    }
    return std::nullopt;
}

std::optional<QVariant> StyleValues::Literal(const QString& property) const
{
    const auto value = Find(property);
    if (!value || value->IsResource())
        return std::nullopt;
    return value->Literal;
}

Themes::ControlTemplatePtr StyleValues::Template(Themes::ControlTemplatePtr fallback) const
{
    const auto literal = Literal(QStringLiteral("Template"));
    if (literal && literal->canConvert<Themes::ControlTemplatePtr>()) {
        if (auto found = literal->value<Themes::ControlTemplatePtr>())
            return found;
    }
    return fallback;
}

std::optional<QBrush> StyleValues::Brush(const QString& property) const
{
    const auto value = Find(property);
    return value ? Themes::ResolveBrushValue(*value, m_control) : std::nullopt;
}

std::optional<double> StyleValues::Number(const QString& property) const
{
    const auto value = Find(property);
    return value ? Themes::NumberValue(*value) : std::nullopt;
}

std::optional<QMarginsF> StyleValues::Thickness(const QString& property) const
{
    const auto value = Find(property);
    return value ? Themes::ResolveThicknessValue(*value, m_control) : std::nullopt;
}

std::optional<CornerRadius> StyleValues::Radius(const QString& property) const
{
    const auto value = Find(property);
    return value ? Themes::ResolveRadiusValue(*value, m_control) : std::nullopt;
}

} // namespace Ostrane::Controls
