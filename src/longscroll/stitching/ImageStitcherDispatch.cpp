#include "longscroll/stitching/ImageStitcher.h"

namespace Ostrane::LongScroll {

// The full estimators come later; until then nothing is stable enough.
ScrollEstimate ImageStitcher::Estimate(const QImage&, const QImage&, ScrollAxis, std::optional<int>, int,
                                       const std::function<void(const QString&)>&, int)
{
    return ScrollEstimate::Unreliable(QStringLiteral("NoStableMatch"));
}

} // namespace Ostrane::LongScroll
