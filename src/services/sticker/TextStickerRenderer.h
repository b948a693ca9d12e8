#pragma once

#include <QString>

namespace Ostrane::Services {

// Turns clipboard text into a sticker picture. Only its classification of
// text is here so far.
class TextStickerRenderer
{
public:
    TextStickerRenderer() = delete;

    // Shown as code: the text holds a TAB, or a line starts with two or
    // four spaces.
    static bool IsCodeOrFormatted(const QString& text);
};

} // namespace Ostrane::Services
