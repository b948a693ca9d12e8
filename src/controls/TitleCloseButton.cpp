#include "controls/TitleCloseButton.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"

namespace Ostrane::Controls {

namespace {

const char* const CrossGeometry = "M6 6l12 12 M18 6L6 18";

} // namespace

StyledButton* MakeTitleCloseButton(const QString& objectName, const QStringList& classes, const QString& toolTip)
{
    auto* button = new StyledButton(QStringLiteral("Button"), nullptr);
    button->setObjectName(objectName);
    for (const QString& styleClass : classes)
        StyleClasses::Set(button, styleClass);
    button->setFixedSize(30, 26);
    button->setToolTip(toolTip);
    button->setAccessibleName(QStringLiteral("关闭"));
    auto* cross = new StyledPath;
    cross->SetData(QString::fromLatin1(CrossGeometry));
    cross->SetBoxSize(10, 10);
    cross->SetStretch(StyledPath::Stretch::Uniform);
    cross->SetStrokeResource(QStringLiteral("OztTextSecondaryBrush"));
    cross->SetStrokeThickness(1.2);
    cross->setFixedSize(10, 10);
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->SetContent(cross);
    return button;
}

StyledPath* MakeWorkspaceCloseIcon()
{
    auto* cross = new StyledPath;
    cross->SetData(QString::fromLatin1(CrossGeometry));
    StyleClasses::Set(cross, QStringLiteral("workspaceIcon"));
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    return cross;
}

} // namespace Ostrane::Controls
