#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Platform {

// Whether an X display can be opened, asked before any GUI object exists:
// Qt aborts the process when its window system cannot connect.
class X11DisplayProbe
{
public:
    X11DisplayProbe() = delete;

    // Opens and closes a connection to displayName ($DISPLAY when empty).
    // Nothing when it opens, else a one-line reason that names the display.
    static std::optional<QString> Problem(const QString& displayName = {});
};

} // namespace Ostrane::Platform
