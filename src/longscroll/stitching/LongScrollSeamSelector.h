#pragma once

#include <QImage>

#include <span>

namespace Ostrane::LongScroll {

class StitchedStrip;

// Picks where a new frame is cut onto the canvas: a row near the proposed
// one where the frame agrees with the strips already there and the cut runs
// through little detail, so a blinking caret or an animation leaves no seam.
class LongScrollSeamSelector
{
public:
    LongScrollSeamSelector() = delete;

    static constexpr int MaxWindowRows = 512;

    // Frame rows; frameAlongOffset is the canvas row of the frame's row 0.
    // The result lies in [lowerBound, upperBound) or is proposedSeam.
    static int Select(std::span<const StitchedStrip* const> strips, const QImage& frame, int frameAlongOffset,
                      int proposedSeam, int lowerBound, int upperBound);
    // How far from the proposed seam the search looks for a frame this high.
    static int Reach(int frameHeight);
};

} // namespace Ostrane::LongScroll
