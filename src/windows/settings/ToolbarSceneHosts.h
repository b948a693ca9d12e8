#pragma once

#include "windows/settings/ToolbarScenePreviews.h"

namespace Ostrane::Windows::ToolbarSceneHosts {

// Builds the scene's own bar hidden, moves its named tool controls and its
// divider template onto shelf and deletes the bar's window unshown; the
// record options strip, not a window, stays on the shelf.
ToolbarScenePreviews::Table Build(Core::ToolbarScene scene, QWidget* shelf);

// Takes control out of the panel that holds it and gives it to parent.
void TakeOut(QWidget* control, QWidget* parent);

} // namespace Ostrane::Windows::ToolbarSceneHosts
