#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Core {

// One toolbar button: the token that stands for it in layout strings, its
// Chinese name and its icon.
struct ToolbarButtonInfo
{
    QString Id;
    QString Label;
    // Path markup; a leading "F0 " fills even-odd.
    QString Icon = {};
    // The icon's stroke colour; none takes the theme's icon brush.
    std::optional<QString> Color = {};
    // Multiplies the host's standard icon size.
    double IconScale = 1.0;
    // A solid glyph filled with the icon brush rather than an outline.
    bool FilledIcon = false;
};

} // namespace Ostrane::Core
