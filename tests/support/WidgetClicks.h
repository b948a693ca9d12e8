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

// Moves the X pointer to point and clicks button there (1 left) count times.
inline bool ClickAt(QPoint point, int count = 1, int button = 1)
{
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                          QString::number(point.y()), QStringLiteral("click")};
    if (count > 1)
        arguments << QStringLiteral("--repeat") << QString::number(count) << QStringLiteral("--delay")
                  << QStringLiteral("60");
    arguments << QString::number(button);
    return RunXdotool(arguments);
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
