#pragma once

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
    static constexpr const char* PropertyName = "class";

    StyleClasses() = delete;

    static QStringList Of(const QWidget* widget);
    static bool Has(const QWidget* widget, const QString& name);
    // Adds or removes one class and repaints the widget when that changed it.
    static void Set(QWidget* widget, const QString& name, bool on = true);
};

} // namespace Ostrane::Controls
