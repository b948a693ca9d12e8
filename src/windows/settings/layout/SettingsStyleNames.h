#pragma once

#include <QString>

// Style class and brush names many settings layouts use.
namespace Ostrane::Windows::SettingsNames {

inline const QString FieldHint = QStringLiteral("fieldHint");
inline const QString MutedBrush = QStringLiteral("OztTextMutedBrush");
inline const QString WorkspaceIcon = QStringLiteral("workspaceIcon");

} // namespace Ostrane::Windows::SettingsNames
