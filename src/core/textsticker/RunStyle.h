#pragma once

#include "core/HtmlColor.h"

#include <QString>

#include <optional>

namespace Ostrane::Core::TextSticker {

// The style an open element passes to its text and its children.
struct RunStyle
{
    std::optional<QString> FontFamily;
    bool Bold = false;
    bool Italic = false;
    HtmlColor Color = HtmlColor::FromRgba(0x33, 0x33, 0x33);

    friend bool operator==(const RunStyle&, const RunStyle&) = default;
};

} // namespace Ostrane::Core::TextSticker
