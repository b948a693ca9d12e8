#pragma once

#include "platform/native/NativeMethods.h"

#include <QGuiApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace Tamrix::Test {

// Whether a press at the screen point would reach the window of widget (or
// a native child of it) on the X server now. A window closed a moment ago
// leaves its window manager's frame over the point until the window manager
// takes it away, and a window just shown is not there before it is mapped.
inline bool ReceivesPressAt(const QWidget* widget, QPoint global)
{
    const QWindow* window = widget->window()->windowHandle();
    const auto found = Ostrane::Platform::NativeMethods::WindowFromPoint(global);
    if (!window || found == 0)
        return false;
    for (const QWindow* each : QGuiApplication::allWindows()) {
        if (each->handle() == nullptr || each->winId() != found)
            continue;
        for (const QObject* ancestor = each; ancestor; ancestor = ancestor->parent()) {
            if (ancestor == window)
                return true;
        }
    }
    return false;
}

} // namespace Tamrix::Test
