#pragma once

#include <QIcon>

namespace Ostrane::Themes {

// The program's icon, drawn: brackets on a rounded tile, dark for the dark
// variant and light otherwise. The tray and the windows show the same one.
class AppIcon
{
public:
    AppIcon() = delete;

    static QIcon Draw(bool dark);
    // The same icon for a window's title and task bar: the same pixels, kept
    // in the form the window system takes them.
    static QIcon ForWindow(bool dark);
};

} // namespace Ostrane::Themes
