#pragma once

#include <QString>

namespace Ostrane::Core {

// Where a capture-history item came from. The index stores the member name.
enum class CaptureHistorySource
{
    Save = 0,
    Clipboard = 1,
    Sticker = 2,
    LongScroll = 3,
};

// "Save", "Clipboard", "Sticker", "LongScroll".
QString CaptureHistorySourceName(CaptureHistorySource source);
// "保存", "截图", "贴图", "长截图"; any other value shows "保存".
QString CaptureHistorySourceDisplayName(CaptureHistorySource source);
// The member names, ignoring ASCII case; anything else is Save.
CaptureHistorySource ParseCaptureHistorySource(QStringView text);

} // namespace Ostrane::Core
