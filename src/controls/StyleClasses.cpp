#include "controls/StyleClasses.h"

#include "themes/StyleElement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace Ostrane::Controls {

QStringList StyleClasses::Of(const QWidget* widget)
{
    return widget->property(PropertyName).toStringList();
}

bool StyleClasses::Has(const QWidget* widget, const QString& name)
{
    return Of(widget).contains(name);
}

void StyleClasses::Set(QWidget* widget, const QString& name, bool on)
{
    QStringList classes = Of(widget);
    if (classes.contains(name) == on)
        return;
    if (on)
        classes.append(name);
    else
        classes.removeAll(name);
    widget->setProperty(PropertyName, classes);
    Themes::StyleAncestorMemo::Forget(widget);
    widget->update();
    RestyleDescendants(widget);
}

void StyleClasses::RestyleDescendants(QWidget* widget)
{
    // The ancestors they share are read once for all of them.
    const Themes::StyleAncestorMemo ancestors;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        QEvent restyle(QEvent::StyleChange);
        QCoreApplication::sendEvent(child, &restyle);
    }
}

} // namespace Ostrane::Controls
