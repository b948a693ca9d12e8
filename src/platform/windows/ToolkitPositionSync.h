#pragma once

class QWidget;

namespace Ostrane::Platform {

// A window manager that frames a window as it maps can leave the toolkit
// believing the window stands at the frame's origin: everything placed from
// mapToGlobal (popups, tool tips, drags) then lands off by the frame's
// position. Once a watched window has drawn its first frame after a show,
// by when the window manager has placed it, the toolkit's position is
// checked against the server's and corrected. UI thread only.
class ToolkitPositionSync
{
public:
    ToolkitPositionSync() = delete;

    // For the window's life; watching twice changes nothing.
    static void Watch(QWidget* window);
};

} // namespace Ostrane::Platform
