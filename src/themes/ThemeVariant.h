#pragma once

namespace Ostrane::Themes {

// The look the application actually shows; "follow the system" has already
// been decided into one of these.
enum class ThemeVariant
{
    Light,
    Dark,
};

// A dictionary that an element can include over the application's own:
// workspace windows the workspace palette, toolbars the toolbar sheet's
// brushes, a sticker window its overlay brushes and the history image viewer
// its surfaces. Application stands for the application's dictionary alone.
enum class ThemeScope
{
    Application,
    Workspace,
    Toolbar,
    StickerOverlay,
    HistoryViewer,
};

} // namespace Ostrane::Themes
