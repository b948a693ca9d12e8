#pragma once

#include "core/HtmlColor.h"

#include <QStringView>

#include <optional>

namespace Ostrane::Core::TextSticker {

// Reads the colour values of copied markup: "#RGB", "#RRGGBB", "#RRGGBBAA"
// (alpha last, as CSS writes it), rgb() and rgba(), and the colour names.
// Anything it cannot read gives no colour.
class CssColorReader
{
public:
    CssColorReader() = delete;

    static std::optional<HtmlColor> ParseColor(QStringView value);
};

} // namespace Ostrane::Core::TextSticker
