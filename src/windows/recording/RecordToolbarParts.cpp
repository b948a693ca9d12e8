#include "windows/recording/RecordToolbarParts.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"

#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

namespace Ostrane::Windows {

using Controls::StyleClasses;
using Controls::StyledPath;

namespace {

const QString KeyboardFrameGeometry =
    QStringLiteral("M 6.5,16 H 3 A 3,3 0 0 1 0,13 V 3 A 3,3 0 0 1 3,0 H 13 A 3,3 0 0 1 16,3 V 8");
const QString PointerGeometry =
    QStringLiteral("M 9.6,8.15 L 9.6,15.125 L 11.4,13.55 L 12.525,15.8 L 13.65,15.215 L 12.525,13.1 L 15,12.875 Z");

QPainterPath KeysGeometry()
{
    QPainterPath keys;
    const auto key = [&keys](double x, double y, double width) { keys.addRoundedRect(x, y, width, 1.6, 0.4, 0.4); };
    for (double y : {2.4, 5.2}) {
        for (double x : {2.2, 6.0, 9.8})
            key(x, y, 2.4);
    }
    key(2.2, 8.0, 2.4);
    key(6.0, 8.0, 2.4);
    key(2.2, 10.8, 5.2);
    return keys;
}

StyledPath* IconPart(QWidget* icon, bool fill)
{
    auto* path = new StyledPath(icon);
    StyleClasses::Set(path, QStringLiteral("icon"));
    if (fill)
        StyleClasses::Set(path, QStringLiteral("iconFill"));
    path->SetBoxSize(16, 16);
    path->SetStretch(StyledPath::Stretch::None);
    path->setGeometry(0, 0, 16, 16);
    return path;
}

} // namespace

QWidget* RecordToolbarParts::CreateKeyMouseIcon()
{
    auto* icon = new QWidget;
    icon->setFixedSize(16, 16);
    IconPart(icon, false)->SetData(KeyboardFrameGeometry);
    IconPart(icon, true)->SetPath(KeysGeometry());
    IconPart(icon, true)->SetData(PointerGeometry);
    return icon;
}

Controls::StyledCheckBox* RecordToolbarParts::CreateCheckBox(const QString& name, const QString& text, bool checked)
{
    auto* check = new Controls::StyledCheckBox(text);
    check->setObjectName(name);
    StyleClasses::Set(check, QStringLiteral("toolCheck"));
    check->setChecked(checked);
    check->setFocusPolicy(Qt::NoFocus);
    return check;
}

Controls::ContinuousBorder* RecordToolbarParts::CreateCheckPanel(const QString& name, QWidget* first, QWidget* second)
{
    auto* panel = new Controls::ContinuousBorder;
    panel->setObjectName(name);
    StyleClasses::Set(panel, QStringLiteral("textPopupPanel"));
    panel->SetCornerRadiusResource(QStringLiteral("OztRadiusToolPanel"));
    panel->SetBoxShadow({Controls::BoxShadow{0, 4, 10, 0, QColor::fromRgba(0x33000000)}});
    auto* stack = new QWidget;
    stack->setFixedWidth(104);
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    rows->addWidget(first);
    rows->addWidget(second);
    panel->SetChild(stack);
    return panel;
}

} // namespace Ostrane::Windows
