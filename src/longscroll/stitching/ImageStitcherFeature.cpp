#include "longscroll/stitching/ImageStitcher.h"

namespace Ostrane::LongScroll {

// Feature matching comes later; until then it places nothing.
ScrollEstimate ImageStitcher::FeatureTranslationCache::Estimate(const QImage&, const QImage&, ScrollAxis,
                                                                std::optional<int>, qint64, qint64, int, int)
{
    return ScrollEstimate::Unreliable(QStringLiteral("FeatureUnavailable"));
}

void ImageStitcher::FeatureTranslationCache::Dispose()
{}

} // namespace Ostrane::LongScroll
