#include "longscroll/LegacyLongScrollSession.h"

namespace Ostrane::LongScroll {

// Sticky headers, footers and still side bands are told apart in their own
// part of the run; until then no frame promotes them and nothing is cut.

bool LegacyLongScrollSession::TryPromoteInitialFixedLayers(int, int)
{
    return false;
}

bool LegacyLongScrollSession::TryCommitFrameAfterFixedLayerPromotion(const QImage&, int, bool, bool& covered)
{
    covered = false;
    return false;
}

void LegacyLongScrollSession::UpdateTopBoundaryFixedLayer(const QImage&)
{}

void LegacyLongScrollSession::UpdateBottomBoundaryFixedLayer(const QImage&)
{}

void LegacyLongScrollSession::TryLockCrossStaticBands(const QImage&, const QImage&, int)
{}

} // namespace Ostrane::LongScroll
