#pragma once

#include "core/HtmlColor.h"

#include <QString>

#include <optional>

namespace Ostrane::Core {

// One styled piece of a text sticker's line.
struct HtmlRun
{
    QString Text;
    // None: the base font of the path that drew it.
    std::optional<QString> FontFamily;
    bool Bold = false;
    bool Italic = false;
    HtmlColor Color;

    friend bool operator==(const HtmlRun&, const HtmlRun&) = default;
};

} // namespace Ostrane::Core
