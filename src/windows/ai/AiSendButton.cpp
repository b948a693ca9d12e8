#include "windows/ai/AiSendButton.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"

namespace Ostrane::Windows {

Controls::StyledButton* AiSendButton::Create(const QString& styleClass)
{
    auto* send = new Controls::StyledButton(QStringLiteral("Button"), nullptr);
    send->setObjectName(QStringLiteral("BtnSendPrompt"));
    Controls::StyleClasses::Set(send, styleClass);
    Controls::StyleClasses::Set(send, QStringLiteral("workspaceCircle"));
    send->setToolTip(QStringLiteral("发送 (Enter)"));
    auto* arrow = new Controls::StyledPath;
    arrow->SetData(QStringLiteral("M2.01 21L23 12 2.01 3 2 10l15 2-15 2z"));
    arrow->SetBoxSize(13, 13);
    arrow->SetStretch(Controls::StyledPath::Stretch::Uniform);
    arrow->SetFillResource(QStringLiteral("OztTitleBarCloseTextBrush"));
    arrow->setFixedSize(13, 13);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The arrow's optical centre sits right of its box's: 1.2 right and 0.4
    // up, to whole pixels one right.
    auto* shifted = new QWidget;
    shifted->setFixedSize(15, 15);
    shifted->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setParent(shifted);
    arrow->move(2, 1);
    send->SetContent(shifted);
    return send;
}

} // namespace Ostrane::Windows
