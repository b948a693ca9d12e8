#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Services {

// How one capture ended, when it ended with content.
struct CaptureSessionResult
{
    // Save, SaveAs: the written file.
    std::optional<QString> SavedPath;
    // ColorPick: the colour text, empty when the completion carried none.
    std::optional<QString> ColorText;
    // Long scroll and recording: the message of that flow.
    std::optional<QString> Message;
    bool StickerCreated = false;
    bool IsLongScroll = false;
    bool IsRecording = false;
    bool CopiedToClipboard = false;
};

} // namespace Ostrane::Services
