#include "longscroll/stitching/ImageStitcher.h"

namespace Ostrane::LongScroll {

// The pixel searches around a hint come later; until then no hint places a frame.
ScrollEstimate ImageStitcher::EstimateByDeltaHint(const QImage&, const QImage&, ScrollAxis, int, int, double)
{
    return ScrollEstimate::Unreliable(QStringLiteral("HintUnreliable"));
}

ScrollEstimate ImageStitcher::EstimateByDirection(const QImage&, const QImage&, ScrollAxis, int, double, int, int)
{
    return ScrollEstimate::Unreliable(QStringLiteral("DirectionHintUnreliable"));
}

} // namespace Ostrane::LongScroll
