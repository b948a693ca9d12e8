#pragma once

namespace Ostrane::Core {

// Where a capture-history item came from.
enum class CaptureHistorySource
{
    Save = 0,
    Clipboard = 1,
    Sticker = 2,
    LongScroll = 3,
};

} // namespace Ostrane::Core
