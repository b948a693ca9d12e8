#include "themes/WorkspaceAi.h"

#include "themes/ThemeResolver.h"

namespace Ostrane::Themes {

void WorkspaceAi::IncludeInto(QWidget* element)
{
    ThemeResolver::SetScope(element, ThemeScope::WorkspaceAi);
}

} // namespace Ostrane::Themes
