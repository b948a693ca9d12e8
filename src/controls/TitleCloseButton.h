#pragma once

#include <QString>
#include <QStringList>

namespace Ostrane::Controls {

class StyledButton;

// The close button of a small window's own title bar: 30 x 26, its content
// a 10 x 10 cross stroked in the secondary text brush. Named "关闭" for
// assistive tools whatever its tooltip says.
StyledButton* MakeTitleCloseButton(const QString& objectName, const QStringList& classes, const QString& toolTip);

} // namespace Ostrane::Controls
