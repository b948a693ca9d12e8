#pragma once

#include <QString>
#include <QStringList>

namespace Ostrane::Controls {

class StyledButton;
class StyledPath;

// The close button of a small window's own title bar: 30 x 26, its content
// a 10 x 10 cross stroked in the secondary text brush. Named "关闭" for
// assistive tools whatever its tooltip says.
StyledButton* MakeTitleCloseButton(const QString& objectName, const QStringList& classes, const QString& toolTip);

// The cross of a workspace title bar's close button (class "workspaceIcon",
// which the workspace styles size, stroke and recolour under the pointer);
// it belongs directly inside the button.
StyledPath* MakeWorkspaceCloseIcon();

} // namespace Ostrane::Controls
