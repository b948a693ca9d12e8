#pragma once

namespace Ostrane::Platform::X11 {

// What the X server holds for the toolkit's own client, from X-Resource:
// pixmaps (the drawing surfaces) and windows. Zeros when there is no
// toolkit connection or the server lacks the extension. Any thread.
class X11ClientResources
{
public:
    X11ClientResources() = delete;

    struct Counts
    {
        int Pixmaps = 0;
        int Windows = 0;
    };

    static Counts OfThisClient();
};

} // namespace Ostrane::Platform::X11
