#pragma once

namespace Ostrane::Core {

// Where a capture-history item came from.
enum class CaptureHistorySource
{
    Capture = 0,
    Clipboard = 1,
    Sticker = 2,
};

} // namespace Ostrane::Core
