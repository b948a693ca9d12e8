#pragma once

namespace Ostrane::Core {

// The customisable toolbars, stored by number.
enum class ToolbarScene
{
    Capture = 0,
    StickerAnnotation = 1,
    RecordPreparation = 2,
    RecordControl = 3,
    VideoPreview = 4,
    LongScroll = 5,
};

} // namespace Ostrane::Core
