#include "themes/StyleValueResolution.h"

#include "themes/ThemeResolver.h"

#include <cmath>

namespace Ostrane::Themes {

std::optional<QBrush> ResolveBrushValue(const StyleValue& value, const QWidget* scope)
{
    if (value.IsResource())
        return ThemeResolver::Instance().ResolveBrush(scope, value.ResourceKey);
    if (value.Literal.typeId() == QMetaType::QColor)
        return QBrush(value.Literal.value<QColor>());
    if (value.Literal.canConvert<QBrush>())
        return value.Literal.value<QBrush>();
    return std::nullopt;
}

std::optional<QMarginsF> ResolveThicknessValue(const StyleValue& value, const QWidget* scope)
{
    if (value.IsResource())
        return ThemeResolver::Instance().ResolveThickness(scope, value.ResourceKey);
    if (value.Literal.typeId() == qMetaTypeId<QMarginsF>())
        return value.Literal.value<QMarginsF>();
    const std::optional<double> uniform = NumberValue(value);
    if (!uniform)
        return std::nullopt;
    return QMarginsF(*uniform, *uniform, *uniform, *uniform);
}

std::optional<Controls::CornerRadius> ResolveRadiusValue(const StyleValue& value, const QWidget* scope)
{
    if (value.IsResource())
        return ThemeResolver::Instance().ResolveCornerRadius(scope, value.ResourceKey);
    if (value.Literal.typeId() == qMetaTypeId<Controls::CornerRadius>())
        return value.Literal.value<Controls::CornerRadius>();
    const std::optional<double> uniform = NumberValue(value);
    if (!uniform)
        return std::nullopt;
    return Controls::CornerRadius(*uniform);
}

std::optional<double> NumberValue(const StyleValue& value)
{
    if (value.IsResource())
        return std::nullopt;
    bool ok = false;
    const double number = value.Literal.toDouble(&ok);
    // NaN is the automatic size: a rule that sets it clears an earlier one.
    return ok && !std::isnan(number) ? std::optional<double>(number) : std::nullopt;
}

} // namespace Ostrane::Themes
