#pragma once

#include "core/HtmlColor.h"
#include "core/textsticker/RunStyle.h"

#include <optional>

namespace Ostrane::Core::TextSticker {

// One open element on the markup parser's stack.
struct StyleFrame
{
    RunStyle Style;
    // Frames on the stack when this one was pushed; the root has 0.
    int Depth = 0;
    // Text was emitted while this frame was open.
    bool Claimed = false;
    // From the element's style attribute.
    std::optional<HtmlColor> Background;
};

} // namespace Ostrane::Core::TextSticker
