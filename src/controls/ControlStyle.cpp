#include "controls/ControlStyle.h"

#include "controls/StyleClasses.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QColor>
#include <QWidget>

namespace Ostrane::Controls {

ControlStyle::ControlStyle(const QWidget* widget, QString typeKey, QStringList pseudoClasses)
    : m_widget(widget)
    , m_typeKey(std::move(typeKey))
    , m_classes(StyleClasses::Of(widget) + pseudoClasses)
{}

QStringList ControlStyle::StatePseudoClasses(const QWidget* widget)
{
    QStringList states;
    if (widget->underMouse())
        states.append(QStringLiteral(":pointerover"));
    if (!widget->isEnabled())
        states.append(QStringLiteral(":disabled"));
    if (widget->hasFocus())
        states.append(QStringLiteral(":focus"));
    return states;
}

std::optional<QVariant> ControlStyle::Literal(const QString& property) const
{
    const auto value = Themes::ThemeStyles::Application().Find(m_typeKey, m_classes, m_widget->objectName(), property);
    if (!value || value->IsResource())
        return std::nullopt;
    return value->Literal;
}

std::optional<QBrush> ControlStyle::Brush(const QString& property) const
{
    const auto value = Themes::ThemeStyles::Application().Find(m_typeKey, m_classes, m_widget->objectName(), property);
    if (!value)
        return std::nullopt;
    if (value->IsResource())
        return Themes::ThemeResolver::Instance().ResolveBrush(m_widget, value->ResourceKey);
    if (value->Literal.canConvert<QColor>())
        return QBrush(value->Literal.value<QColor>());
    return std::nullopt;
}

std::optional<double> ControlStyle::Number(const QString& property) const
{
    const auto literal = Literal(property);
    bool ok = false;
    const double number = literal ? literal->toDouble(&ok) : 0;
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QMarginsF> ControlStyle::Thickness(const QString& property) const
{
    const auto literal = Literal(property);
    if (!literal || !literal->canConvert<QMarginsF>())
        return std::nullopt;
    return literal->value<QMarginsF>();
}

std::optional<CornerRadius> ControlStyle::Radius(const QString& property) const
{
    const auto value = Themes::ThemeStyles::Application().Find(m_typeKey, m_classes, m_widget->objectName(), property);
    if (!value)
        return std::nullopt;
    if (value->IsResource())
        return Themes::ThemeResolver::Instance().ResolveCornerRadius(value->ResourceKey,
                                                                     Themes::ThemeResolver::ScopeOf(m_widget));
    if (value->Literal.canConvert<CornerRadius>())
        return value->Literal.value<CornerRadius>();
    return std::nullopt;
}

} // namespace Ostrane::Controls
