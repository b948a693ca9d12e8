#pragma once

namespace Ostrane::Platform::X11 {

// The toolkit's own X connection. Window ids of toolkit windows come from
// requests on that connection, and another connection that uses an id before
// the server has seen those requests gets BadWindow.
class ToolkitConnection
{
public:
    ToolkitConnection() = delete;

    // A round trip on the toolkit's connection, when there is one.
    static void Sync();
    // Ends the pointer grab that a press gave the toolkit (an XInput 2 grab,
    // which the core ungrab the toolkit sends before a window-manager move
    // or resize does not end), so that the window manager can take the
    // pointer over.
    static void ReleasePointerGrab();
};

} // namespace Ostrane::Platform::X11
