#pragma once

#include "themes/CornerRadius.h"
#include "themes/StyleValue.h"

#include <QBrush>
#include <QMarginsF>
#include <QStringList>

#include <optional>

class QWidget;

namespace Ostrane::Controls {

// Reads the styled properties of a painted control: its local value, else
// the style lists from the control up to the application's (for its style
// key, classes and states), with theme resources resolved in the control's
// scope and variant.
class StyleValues
{
public:
    StyleValues(const QWidget* control, QString typeKey, QStringList states = {});

    // The states a widget's own state gives: "pointerover", "disabled",
    // "focus".
    static QStringList StatesOf(const QWidget* widget);

    void SetLocal(const QString& property, Themes::StyleValue value);
    std::optional<Themes::StyleValue> Find(const QString& property) const;

    std::optional<QBrush> Brush(const QString& property) const;
    std::optional<double> Number(const QString& property) const;
    std::optional<QMarginsF> Thickness(const QString& property) const;
    std::optional<CornerRadius> Radius(const QString& property) const;
    std::optional<QVariant> Literal(const QString& property) const;

    QBrush BrushOr(const QString& property, const QBrush& fallback) const { return Brush(property).value_or(fallback); }
    double NumberOr(const QString& property, double fallback) const { return Number(property).value_or(fallback); }

private:
    const QWidget* m_control;
    QString m_typeKey;
    QStringList m_states;
    QList<QPair<QString, Themes::StyleValue>> m_local;
};

} // namespace Ostrane::Controls
