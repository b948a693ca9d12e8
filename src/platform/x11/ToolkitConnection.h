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
};

} // namespace Ostrane::Platform::X11
