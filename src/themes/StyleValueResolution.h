#pragma once

#include "themes/CornerRadius.h"
#include "themes/StyleValue.h"

#include <QBrush>
#include <QMarginsF>

#include <optional>

class QWidget;

namespace Ostrane::Themes {

// What a painter needs of a style value. A resource key resolves in the
// scope and variant of the widget that paints; a literal converts as it is.
std::optional<QBrush> ResolveBrushValue(const StyleValue& value, const QWidget* scope);
std::optional<QMarginsF> ResolveThicknessValue(const StyleValue& value, const QWidget* scope);
std::optional<Controls::CornerRadius> ResolveRadiusValue(const StyleValue& value, const QWidget* scope);
// Literals only: a number follows no variant; NaN (automatic) is none.
std::optional<double> NumberValue(const StyleValue& value);

} // namespace Ostrane::Themes
