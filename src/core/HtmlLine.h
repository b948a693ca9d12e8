#pragma once

#include "core/HtmlRun.h"

#include <QList>

namespace Ostrane::Core {

// One line of a text sticker as its styled runs in order; no runs is an
// empty line.
struct HtmlLine
{
    QList<HtmlRun> Runs;

    bool operator==(const HtmlLine&) const = default;
};

} // namespace Ostrane::Core
