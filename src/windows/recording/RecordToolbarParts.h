#pragma once

#include <QString>

class QWidget;

namespace Ostrane::Controls {
class ContinuousBorder;
class StyledCheckBox;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// Parts that the recording options strip and the recording control bar
// share: the key and mouse effects icon and the small check-box popup panel.
class RecordToolbarParts
{
public:
    RecordToolbarParts() = delete;

    // 16 × 16: a key frame, its keys and a pointer.
    static QWidget* CreateKeyMouseIcon();
    // A "toolCheck" check box that never takes the focus.
    static Controls::StyledCheckBox* CreateCheckBox(const QString& name, const QString& text, bool checked);
    // A "textPopupPanel" with the two rows stacked, 104 wide, 4 apart.
    static Controls::ContinuousBorder* CreateCheckPanel(const QString& name, QWidget* first, QWidget* second);
};

} // namespace Ostrane::Windows
