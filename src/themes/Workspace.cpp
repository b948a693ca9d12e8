#include "themes/Workspace.h"

#include "themes/ThemeResolver.h"

namespace Ostrane::Themes {

void Workspace::IncludeInto(QWidget* element)
{
    ThemeResolver::SetScope(element, ThemeScope::Workspace);
}

} // namespace Ostrane::Themes
