#pragma once

#include "longscroll/ScrollAxis.h"

namespace Ostrane::LongScroll {

// The plan of one preview frame, physical pixels: the scale, the stretch of
// the page shown, the bitmap, the window and the framed box inside it.
struct FrameGeometry
{
    double Scale = 1.0;
    double SourceOffset = 0.0;
    double DisplayScale = 1.0;
    ScrollAxis Axis = ScrollAxis::Vertical;
    int ContentWidth = 0;
    int ContentHeight = 0;
    int BitmapWidth = 0;
    int BitmapHeight = 0;
    int WindowWidth = 0;
    int WindowHeight = 0;
    int WindowX = 0;
    int WindowY = 0;
    int FrameLeft = 0;
    int FrameTop = 0;
    int FrameWidth = 0;
    int FrameHeight = 0;
    int BitmapCrossSize = 0;
    int FirstStripOffset = 0;
    int LeadingFixed = 0;
    int TrailingFixed = 0;
    // Only the fallback spot was left and it lies over the region: the X
    // root grab would take the preview into the capture.
    bool OverRegion = false;
};

} // namespace Ostrane::LongScroll
