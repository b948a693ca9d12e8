#include "controls/StyleValues.h"

#include "controls/StyleClasses.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QWidget>

namespace Ostrane::Controls {

StyleValues::StyleValues(const QWidget* control, QString typeKey, QStringList states)
    : m_control(control)
    , m_typeKey(std::move(typeKey))
    , m_states(std::move(states))
{}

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
    return Themes::ThemeStyles::FindFor(m_control, m_typeKey, StyleClasses::Of(m_control), m_states, property);
}

std::optional<QVariant> StyleValues::Literal(const QString& property) const
{
    const auto value = Find(property);
    if (!value || value->IsResource())
        return std::nullopt;
    return value->Literal;
}

std::optional<QBrush> StyleValues::Brush(const QString& property) const
{
    const auto value = Find(property);
    if (!value)
        return std::nullopt;
    if (value->IsResource())
        return Themes::ThemeResolver::Instance().ResolveBrush(m_control, value->ResourceKey);
    if (value->Literal.typeId() == QMetaType::QColor)
        return QBrush(value->Literal.value<QColor>());
    if (value->Literal.canConvert<QBrush>())
        return value->Literal.value<QBrush>();
    return std::nullopt;
}

std::optional<double> StyleValues::Number(const QString& property) const
{
    const auto literal = Literal(property);
    bool ok = false;
    const double number = literal ? literal->toDouble(&ok) : 0;
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QMarginsF> StyleValues::Thickness(const QString& property) const
{
    const auto literal = Literal(property);
    if (!literal)
        return std::nullopt;
    if (literal->canConvert<QMarginsF>() && literal->typeId() == qMetaTypeId<QMarginsF>())
        return literal->value<QMarginsF>();
    bool ok = false;
    const double uniform = literal->toDouble(&ok);
    return ok ? std::optional<QMarginsF>(QMarginsF(uniform, uniform, uniform, uniform)) : std::nullopt;
}

std::optional<CornerRadius> StyleValues::Radius(const QString& property) const
{
    const auto value = Find(property);
    if (!value)
        return std::nullopt;
    if (value->IsResource()) {
        return Themes::ThemeResolver::Instance().ResolveCornerRadius(m_control, value->ResourceKey);
    }
    if (value->Literal.typeId() == qMetaTypeId<CornerRadius>())
        return value->Literal.value<CornerRadius>();
    bool ok = false;
    const double uniform = value->Literal.toDouble(&ok);
    return ok ? std::optional<CornerRadius>(CornerRadius(uniform)) : std::nullopt;
}

} // namespace Ostrane::Controls
