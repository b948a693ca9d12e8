#include "themes/WorkspaceHistory.h"

#include "themes/ThemeResolver.h"

namespace Ostrane::Themes {

void WorkspaceHistory::IncludeInto(QWidget* element)
{
    ThemeResolver::SetScope(element, ThemeScope::HistoryViewer);
}

} // namespace Ostrane::Themes
