#pragma once

#include "themes/CornerRadius.h"

#include <QBrush>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QWidget;

namespace Ostrane::Controls {

// The application styles as one control sees them now: its type key, its
// style classes plus the pseudo-classes of its current state, and its name.
// Resource values resolve for the actual theme variant in its scope.
class ControlStyle
{
public:
    ControlStyle(const QWidget* widget, QString typeKey, QStringList pseudoClasses = {});

    // The pseudo-classes a widget's state gives: ":pointerover", ":disabled",
    // ":focus".
    static QStringList StatePseudoClasses(const QWidget* widget);

    std::optional<QVariant> Literal(const QString& property) const;
    std::optional<QBrush> Brush(const QString& property) const;
    std::optional<double> Number(const QString& property) const;
    std::optional<QMarginsF> Thickness(const QString& property) const;
    std::optional<Controls::CornerRadius> Radius(const QString& property) const;

    QBrush BrushOr(const QString& property, const QBrush& fallback) const { return Brush(property).value_or(fallback); }
    double NumberOr(const QString& property, double fallback) const { return Number(property).value_or(fallback); }

private:
    const QWidget* m_widget;
    QString m_typeKey;
    QStringList m_classes;
};

} // namespace Ostrane::Controls
