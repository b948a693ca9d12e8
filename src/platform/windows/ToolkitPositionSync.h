#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace Ostrane::Platform {

// A window manager that frames a window as it maps can leave the toolkit
// believing the window stands at the frame's origin: everything placed from
// mapToGlobal (popups, tool tips, drags) then lands off by the frame's
// position. Once a watched window is exposed after a show, by when the
// window manager has placed it, and after each position the server reports,
// the toolkit's position is checked against the server's and corrected,
// unless the program has moved the window since. UI thread only.
class ToolkitPositionSync
{
public:
    ToolkitPositionSync() = delete;

    // For the window's life; watching twice changes nothing.
    static void Watch(QWidget* window);
    // Where the server has the window's client area, in the toolkit's
    // units; none without a native window or when the server does not say.
    static std::optional<QPoint> ServerPosition(const QWidget* window);
};

} // namespace Ostrane::Platform
