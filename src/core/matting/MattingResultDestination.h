#pragma once

namespace Ostrane::Core {

// Where the result of a background removal goes.
enum class MattingResultDestination
{
    Clipboard = 0,
    Sticker = 1,
    ClipboardAndSticker = 2,
};

} // namespace Ostrane::Core
