#pragma once

#include "core/TextLayoutInfo.h"

#include <QImage>

namespace Ostrane::Core {

// A rendered text sticker: a Format_ARGB32 (straight alpha) bitmap and its
// line layout.
struct TextStickerResult
{
    QImage Bitmap;
    TextLayoutInfo Layout;
};

} // namespace Ostrane::Core
