#pragma once

namespace Ostrane::Controls {
class StackPanel;
}

namespace Ostrane::Windows {
class SettingsLayoutHandlers;
}

namespace Ostrane::Windows::SettingsLayout {

// The toolbar editor's three cards under the selection border card: the
// layout card with the scene choice and the preview surface, the group
// area with its empty state and the tool pool with its drop mask. The
// editor's code fills their named containers.
void BuildToolbarEditorCards(Controls::StackPanel* page, SettingsLayoutHandlers& handlers);

} // namespace Ostrane::Windows::SettingsLayout
