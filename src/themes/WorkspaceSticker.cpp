#include "themes/WorkspaceSticker.h"

#include "themes/ThemeResolver.h"

namespace Ostrane::Themes {

void WorkspaceSticker::IncludeInto(QWidget* element)
{
    ThemeResolver::SetScope(element, ThemeScope::StickerOverlay);
}

} // namespace Ostrane::Themes
