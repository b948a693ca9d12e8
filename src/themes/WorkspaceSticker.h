#pragma once

class QWidget;

namespace Ostrane::Themes {

// The workspace colours of a sticker's overlays: the translation bubble's
// frame and plate, the progress plate, their texts and muted lines.
class WorkspaceSticker
{
public:
    WorkspaceSticker() = delete;

    // Includes the set's dictionary in the element, after those it has.
    static void IncludeInto(QWidget* element);
};

} // namespace Ostrane::Themes
