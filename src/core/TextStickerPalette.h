#pragma once

#include <QColor>

#include <optional>

namespace Ostrane::Core {

// Theme colours of a text sticker; an absent field takes the renderer's
// default.
struct TextStickerPalette
{
    std::optional<QColor> Text;       // "#333333"
    std::optional<QColor> Back;       // plain text, "#FFFFFF"
    std::optional<QColor> CodeBack;   // code and coloured markup, "#F8F9FA"
    std::optional<QColor> CodeBorder; // their 1-px border, "#E9ECEF"
};

} // namespace Ostrane::Core
