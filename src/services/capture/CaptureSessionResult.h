#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Services {

// How one capture ended, when it ended with content.
struct CaptureSessionResult
{
    QString SavedPath;
    QString CopiedColorText;
    std::optional<QString> Message;
    bool StickerCreated = false;
    bool LongScroll = false;
    bool Recording = false;
    bool CopiedToClipboard = false;
};

} // namespace Ostrane::Services
