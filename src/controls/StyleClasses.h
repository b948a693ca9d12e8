#pragma once

#include "themes/StyleElement.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace Ostrane::Controls {

// Style classes of a widget: the dynamic property "class" (a string list).
// Changing them delivers a dynamic-property event to the widget, on which
// styled controls refresh their look.
class StyleClasses
{
public:
    static constexpr const char* PropertyName = Themes::StyleElement::ClassProperty;

    StyleClasses() = delete;

    static QStringList Of(const QWidget* widget);
    static bool Has(const QWidget* widget, const QString& name);
    // Adds or removes one class and repaints the widget when that changed it;
    // the widget's descendants are told to restyle, since rules may select
    // them through it.
    static void Set(QWidget* widget, const QString& name, bool on = true);
    // Sends a style-change event to every descendant of widget.
    static void RestyleDescendants(QWidget* widget);
};

} // namespace Ostrane::Controls
