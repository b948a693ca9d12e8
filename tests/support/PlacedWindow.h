#pragma once

// For X11 tests that click at points computed from mapToGlobal: the window
// manager may leave the toolkit believing a framed window stands elsewhere.

#include "platform/windows/ToolkitPositionSync.h"

#include <QDebug>
#include <QTest>
#include <QWidget>

#include <optional>

namespace Tamrix::Test {

// Call before the window is shown.
inline void KeepPositionTrue(QWidget* window)
{
    Ostrane::Platform::ToolkitPositionSync::Watch(window);
}

// Waits until the toolkit places the shown window where the server has it;
// a window manager that moves the frame later without telling the toolkit
// is answered by asking for the place the window already has.
inline bool WaitUntilPlaced(QWidget* window, int timeoutMs = 20'000)
{
    std::optional<QPoint> server;
    const auto placed = [window, &server] {
        server = Ostrane::Platform::ToolkitPositionSync::ServerPosition(window);
        return server == window->geometry().topLeft();
    };
    constexpr int StepMs = 500;
    for (int waited = 0; waited < timeoutMs; waited += StepMs) {
        if (QTest::qWaitFor(placed, StepMs))
            return true;
        if (server)
            window->move(*server - (window->geometry().topLeft() - window->pos()));
    }
    qWarning() << window << "stands at" << server.value_or(QPoint()) << "the toolkit says" << window->geometry();
    return false;
}

} // namespace Tamrix::Test
