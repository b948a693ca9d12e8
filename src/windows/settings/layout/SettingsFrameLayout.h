#pragma once

class QWidget;

namespace Ostrane::Controls {
class Grid;
class StackPanel;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class SettingsLayoutHandlers;

// The settings window's frame: the clipping root, the title bar, the body
// with the glow, the sidebar of twelve page buttons under three captions and
// the auto-save note, and the content column with the breadcrumb header
// and the scrolling page host. Start values are set before the handlers
// are wired; building calls none.
class SettingsFrameLayout
{
public:
    // Where the page builders and the layers go.
    struct Parts
    {
        Controls::Grid* Root = nullptr;
        Controls::Grid* Header = nullptr;
        Controls::Grid* Content = nullptr;
        Controls::StackPanel* Pages = nullptr;
    };

    SettingsFrameLayout() = delete;

    static Parts Build(QWidget* window, SettingsLayoutHandlers& handlers);
};

} // namespace Ostrane::Windows
