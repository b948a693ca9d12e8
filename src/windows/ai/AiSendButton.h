#pragma once

#include <QString>

namespace Ostrane::Controls {
class StyledButton;
}

namespace Ostrane::Windows {

// The round send button of the AI prompt boxes ("BtnSendPrompt"): the send
// arrow on the accent, tool tip "发送 (Enter)".
class AiSendButton
{
public:
    AiSendButton() = delete;

    // The window's own class for the button's look, then "workspaceCircle".
    static Controls::StyledButton* Create(const QString& styleClass);
};

} // namespace Ostrane::Windows
