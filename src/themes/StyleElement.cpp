#include "themes/StyleElement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace Ostrane::Themes {

StyleElement StyleElement::Of(const QWidget* widget)
{
    StyleElement element;
    element.TypeKey = TypeKeyOf(widget);
    element.Classes = ClassesOf(widget);
    element.Name = widget->objectName();
    element.States = StatesOf(widget);
    element.Widget = widget;
    return element;
}

QString StyleElement::TypeKeyOf(const QWidget* widget)
{
    const QVariant published = widget->property(TypeKeyProperty);
    if (published.isValid())
        return published.toString();
    // A popup menu is a context menu unless it publishes itself as a flyout.
    if (qobject_cast<const QMenu*>(widget) != nullptr)
        return QStringLiteral("ContextMenu");
    if (widget->isWindow())
        return QStringLiteral("Window");
    // A list view is the program's list box, whose items the style paints.
    if (qobject_cast<const QListView*>(widget) != nullptr)
        return QStringLiteral("ListBox");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    if (name.size() > 1 && name.front() == QLatin1Char('Q') && name.at(1).isUpper())
        name.remove(0, 1);
    return name;
}

QStringList StyleElement::StatesOf(const QWidget* widget)
{
    const QVariant published = widget->property(StatesProperty);
    if (published.isValid())
        return published.toStringList();
    QStringList states;
    if (widget->underMouse())
        states << QStringLiteral("pointerover");
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->isDown())
            states << QStringLiteral("pressed");
        if (button->isCheckable() && button->isChecked())
            states << QStringLiteral("checked");
    }
    if (!widget->isEnabled())
        states << QStringLiteral("disabled");
    if (widget->hasFocus())
        states << QStringLiteral("focus");
    if (const QWidget* focus = QApplication::focusWidget();
        focus != nullptr && (focus == widget || widget->isAncestorOf(focus)))
        states << QStringLiteral("focus-within");
    return states;
}

QStringList StyleElement::ClassesOf(const QWidget* widget)
{
    return widget->property(ClassProperty).toStringList();
}

} // namespace Ostrane::Themes
