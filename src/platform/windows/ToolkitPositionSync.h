#pragma once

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
};

} // namespace Ostrane::Platform
