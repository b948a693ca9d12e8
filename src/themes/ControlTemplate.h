#pragma once

#include "themes/StyleValue.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ostrane::Themes {

// A value inside a template: a literal or resource key, or a binding to a
// property of the templated control.
struct TemplateValue
{
    StyleValue Value;
    QString BoundTo;

    static TemplateValue Of(StyleValue value) { return {std::move(value), {}}; }
    static TemplateValue Bound(QString property) { return {{}, std::move(property)}; }
};

// A named part of a painted control's template, with the values the
// template gives it.
struct TemplatePart
{
    QString TypeKey;
    QString Name;
    QStringList Classes;
    QList<QPair<QString, TemplateValue>> Values;

    const TemplateValue* Find(const QString& property) const
    {
        for (const auto& [name, value] : Values) {
            if (name == property)
                return &value;
        }
        return nullptr;
    }
};

// How a control paints itself: its parts, from the outermost in.
struct ControlTemplate
{
    QString TargetType;
    QList<TemplatePart> Parts;
    // Its borders are continuous-corner borders: outlines whose corners
    // are continuous-curvature curves rather than circular arcs.
    bool ContinuousCorners = false;

    const TemplatePart* Part(const QString& name) const
    {
        for (const TemplatePart& part : Parts) {
            if (part.Name == name)
                return &part;
        }
        return nullptr;
    }
};

// Setters for a type, below every style rule, optionally on top of the
// theme it is based on.
struct ControlTheme
{
    QString TargetType;
    std::shared_ptr<const ControlTheme> BasedOn;
    QList<QPair<QString, StyleValue>> Setters;

    const StyleValue* Find(const QString& property) const
    {
        for (auto it = Setters.crbegin(); it != Setters.crend(); ++it) {
            if (it->first == property)
                return &it->second;
        }
        return BasedOn ? BasedOn->Find(property) : nullptr;
    }
};

using ControlTemplatePtr = std::shared_ptr<const ControlTemplate>;
using ControlThemePtr = std::shared_ptr<const ControlTheme>;

} // namespace Ostrane::Themes

Q_DECLARE_METATYPE(Ostrane::Themes::ControlTemplatePtr)
Q_DECLARE_METATYPE(Ostrane::Themes::ControlThemePtr)
