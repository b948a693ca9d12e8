#pragma once

#include "platform/clipboard/SelectedTextGrabStatus.h"

#include <QString>

#include <optional>

namespace Ostrane::Platform {

struct SelectedTextGrabResult
{
    std::optional<QString> Text;
    // The clipboard's HTML read together with the text, if any.
    std::optional<QString> Html;
    std::optional<QString> UserMessage;
    // One diagnostic line for the log.
    QString Detail;
    SelectedTextGrabStatus Status = SelectedTextGrabStatus::Failed;
    bool ClipboardRestored = false;
};

} // namespace Ostrane::Platform
