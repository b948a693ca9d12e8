#pragma once

class QWidget;

namespace Ostrane::Themes {

// The workspace look of the dialog-style windows: their palette over the
// application's keys, the theme tiles' previews, their own brushes, shadows
// and motion durations. Included first, before the narrower workspace sets.
class Workspace
{
public:
    Workspace() = delete;

    // The element and what opens from it resolve the workspace resources.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
