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
// brushes, a sticker window its overlay brushes, the history image viewer
// its surfaces, the workspace menu set its menu brushes and the workspace
// flyout set the shadows of the text-recognition window's floating
// surfaces, the AI windows their chat, toast and input brushes and shadows.
// Application stands for the application's dictionary alone.
enum class ThemeScope
{
    Application,
    Workspace,
    Toolbar,
    StickerOverlay,
    HistoryViewer,
    WorkspaceMenus,
    WorkspaceFlyouts,
    WorkspaceAi,
};

} // namespace Ostrane::Themes
