#pragma once

class QWidget;

namespace Ostrane::Themes {

// The look of the two AI windows over the workspace look: their chat,
// bubble, toast, input and scroll-thumb brushes and their shadows.
class WorkspaceAi
{
public:
    WorkspaceAi() = delete;

    // Includes the set's dictionary in the element, after those it has.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
