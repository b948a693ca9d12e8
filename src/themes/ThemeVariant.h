#pragma once

namespace Ostrane::Themes {

// The look the application actually shows; "follow the system" has already
// been decided into one of these.
enum class ThemeVariant
{
    Light,
    Dark,
};

// Which dictionaries a look-up passes through: workspace windows see the
// workspace palette first, toolbars the toolbar sheet's brushes, then the
// application-wide one.
enum class ThemeScope
{
    Application,
    Workspace,
    Toolbar,
};

} // namespace Ostrane::Themes
