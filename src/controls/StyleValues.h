#pragma once

#include "themes/ControlTemplate.h"
#include "themes/CornerRadius.h"
#include "themes/StyleElement.h"
#include "themes/StyleMatches.h"
#include "themes/StyleValue.h"

#include <QBrush>
#include <QMarginsF>
#include <QStringList>

#include <optional>

class QWidget;

namespace Ostrane::Controls {

// Reads the styled properties of a painted control or of a part of its
// template, in rank order: the control's local value; a rule that switches
// on by a class or state; the template's own value (a binding reads the
// control's property); a plain rule; the control's theme. Theme resources
// are resolved in the control's scope and variant. The rules are matched
// once, when the reader is made.
class StyleValues
{
public:
    // The dynamic property that holds a control's theme (a ControlThemePtr).
    static constexpr const char* ThemeProperty = "controlTheme";

    StyleValues(const QWidget* control, QString typeKey, QStringList states = {});
    // A part of owner's template; owner must outlive it.
    StyleValues(const StyleValues& owner, const Themes::TemplatePart& part);
    StyleValues(const StyleValues&) = delete;
    StyleValues& operator=(const StyleValues&) = delete;

    // The states a widget's own state gives: "pointerover", "disabled",
    // "focus".
    static QStringList StatesOf(const QWidget* widget);
    // Whether a reader made so could find one of properties: false when no
    // rule that may select the control sets them and it has no theme.
    static bool MayFind(const QWidget* control, const QString& typeKey, const QList<QString>& properties,
                        const QStringList& states = {});

    void SetLocal(const QString& property, Themes::StyleValue value);
    std::optional<Themes::StyleValue> Find(const QString& property) const;

    std::optional<QBrush> Brush(const QString& property) const;
    std::optional<double> Number(const QString& property) const;
    std::optional<QMarginsF> Thickness(const QString& property) const;
    std::optional<CornerRadius> Radius(const QString& property) const;
    std::optional<QVariant> Literal(const QString& property) const;
    // The "Template" value, else fallback.
    Themes::ControlTemplatePtr Template(Themes::ControlTemplatePtr fallback = nullptr) const;

    QBrush BrushOr(const QString& property, const QBrush& fallback) const { return Brush(property).value_or(fallback); }
    double NumberOr(const QString& property, double fallback) const { return Number(property).value_or(fallback); }

    const Themes::StyleElement& Element() const { return m_element; }

private:
    const QWidget* m_control;
    const StyleValues* m_owner = nullptr;
    const Themes::TemplatePart* m_part = nullptr;
    Themes::StyleElement m_element;
    Themes::StyleMatches m_matches;
    Themes::ControlThemePtr m_theme;
    QList<QPair<QString, Themes::StyleValue>> m_local;
};

} // namespace Ostrane::Controls
