#pragma once

#include "longscroll/ScrollAxis.h"
#include "longscroll/StitchedStrip.h"

#include <QRect>

#include <memory>
#include <optional>
#include <vector>

namespace Ostrane::LongScroll {

// One preview request frozen for the render worker: the strips (preview
// references, never empty) and every sticky input as it stood.
struct RenderInput
{
    std::vector<std::shared_ptr<StitchedStrip>> Strips;
    ScrollAxis Axis = ScrollAxis::Vertical;
    StripBitmap LeadingLayer;
    StripBitmap TrailingLayer;
    qint64 StripsTimestamp = 0;
    int Total = 0;
    int MaxFrameWidth = 300;
    int MaxFrameHeight = 400;
    int GrowthDirection = 0;
    int ViewportStart = 0;
    int ViewportLength = 0;
    int LeadingFixed = 0;
    int TrailingFixed = 0;
    bool PreferRight = true;
    bool HasViewport = false;
    QRect Anchor;
    std::optional<QRect> Avoid;
};

} // namespace Ostrane::LongScroll
