#pragma once

#include "support/TestSupport.h"

#include <QScrollArea>
#include <QString>
#include <QWidget>

namespace Tamrix::Test {

// The middle of widget on the screen.
inline QPoint ScreenCentre(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// Moves the X pointer over the point local of widget.
inline bool MovePointerTo(const QWidget* widget, QPoint local)
{
    const QPoint global = widget->mapToGlobal(local);
    return RunXdotool(
        QStringList{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// xdotool's steps that click button (1 left) count times where the pointer is.
inline QStringList ClickSteps(int count, int button)
{
    QStringList steps{QStringLiteral("click")};
    if (count > 1)
        steps << QStringLiteral("--repeat") << QString::number(count) << QStringLiteral("--delay")
              << QStringLiteral("60");
    steps << QString::number(button);
    return steps;
}

// Moves the X pointer to point and clicks button there (1 left) count times.
inline bool ClickAt(QPoint point, int count = 1, int button = 1)
{
    return RunXdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                                  QString::number(point.y())} +
                      ClickSteps(count, button));
}

// Clicks the point local of widget where the X server has its window now,
// whatever the toolkit or the window manager believe of the window's place.
inline bool ClickInWindow(const QWidget* widget, QPoint local, int count = 1, int button = 1)
{
    const QWidget* window = widget->window();
    const QPoint point = widget->mapTo(window, local) * window->devicePixelRatioF();
    return RunXdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"),
                                  QString::number(window->winId()), QStringLiteral("--sync"),
                                  QString::number(point.x()), QString::number(point.y())} +
                      ClickSteps(count, button));
}

// Scrolls the widget named name under root into view in every scroll area
// that holds it, innermost first, then clicks its middle on the X server.
// False when there is no such widget or xdotool failed.
inline bool ScrollIntoViewAndClick(QWidget* root, const QString& name, int count = 1)
{
    auto* target = root->findChild<QWidget*>(name);
    if (!target)
        return false;
    for (QWidget* ancestor = target->parentWidget(); ancestor && ancestor != root->parentWidget();
         ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(ancestor))
            area->ensureWidgetVisible(target, 0, 0);
    }
    return ClickAt(ScreenCentre(target), count);
}

} // namespace Tamrix::Test
