#pragma once

#include "windows/settings/layout/SettingsFrameLayout.h"

namespace Ostrane::Windows {

class SettingsLayoutHandlers;

// The layers over the frame: the search field with its result popup and
// the scrim over the body, the status bar over the pages and the
// confirmation overlay over the whole window. All start empty or hidden.
class SettingsOverlayLayers
{
public:
    SettingsOverlayLayers() = delete;

    static void Build(const SettingsFrameLayout::Parts& frame, SettingsLayoutHandlers& handlers);
};

} // namespace Ostrane::Windows
