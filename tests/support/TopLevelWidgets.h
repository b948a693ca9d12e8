#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace Tamrix::Test {

// Deletes every top-level widget of type T. Deleting a window also deletes
// the top-level menus and pop-ups it owns, so the list is taken as guarded
// pointers before anything goes.
template<class T = QWidget> void DeleteTopLevelWidgets()
{
    QList<QPointer<T>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget))
            windows.append(window);
    for (const QPointer<T>& window : windows)
        delete window.data();
}

} // namespace Tamrix::Test
