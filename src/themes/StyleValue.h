#pragma once

#include <QString>
#include <QVariant>

namespace Ostrane::Themes {

// A property value set by a style or by code: a literal, or a theme
// resource key resolved whenever the control refreshes its look, so that it
// follows the variant. A key that must not follow the variant is resolved
// once, where the value is made, into a literal. A value a rule gives a
// template part may instead follow a property of the templated control.
struct StyleValue
{
    QVariant Literal;
    QString ResourceKey;
    QString TemplatedParentProperty;

    static StyleValue Of(QVariant literal) { return {std::move(literal), {}, {}}; }
    static StyleValue Resource(QString key) { return {{}, std::move(key), {}}; }
    static StyleValue TemplatedParent(QString property) { return {{}, {}, std::move(property)}; }

    bool IsResource() const { return !ResourceKey.isEmpty(); }
    bool IsTemplatedParentBinding() const { return !TemplatedParentProperty.isEmpty(); }
};

} // namespace Ostrane::Themes
