#pragma once

class QWidget;

namespace Ostrane::Themes {

// The history image viewer's floating action bar surface and the shadows of
// the bar and the match toast, for the element that includes the set.
class WorkspaceHistory
{
public:
    WorkspaceHistory() = delete;

    // Includes the set's dictionary in the element, after those it has.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
