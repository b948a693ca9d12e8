#pragma once

#include "longscroll/ScrollAxis.h"
#include "longscroll/stitching/ScrollEstimate.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Ostrane::LongScroll {

// The scroll estimators: each answers by how many pixels the view moved
// from the previous frame to the current one along the axis. They never
// throw for unusable images; they answer unreliable with a tag. The latest
// outcome of the estimators that record one is kept process-wide for the
// stitch worker's log. A shift s pairs previous along line k with current
// along line k - s; positive is forward.
class ImageStitcher
{
public:
    ImageStitcher() = delete;

    // Latest outcome (tag and key=value text).
    static void SetLast(const QString& source, const QString& score);
    static void MarkStitched(const QString& source, const QString& score);
    static QString GetLastDeltaSource();
    static QString GetLastDeltaScore();
    // "NoStableMatch" for an empty, blank or "None" reason.
    static QString NormalizeFailureReason(const QString& reason);

    // Brightness profiles and the pixel measures of the cheap estimators.
    static std::optional<std::vector<float>> ExtractBrightnessProfile(const QImage& bitmap, ScrollAxis axis);
    static double ProfileCrossCorrelation(const std::vector<float>& previous, const std::vector<float>& current,
                                          int shift, int minOverlap);
    static double SeamBandMad(const QImage& previous, const QImage& current, ScrollAxis axis, int shift, int band);
    static double FullOverlapMad(const QImage& previous, const QImage& current, ScrollAxis axis, int shift);
    static double AppendEdgeMad(const QImage& previous, const QImage& current, ScrollAxis axis, int shift, int band);

    // direction: the expected sign, -1 or +1; anything else counts as none.
    static ScrollEstimate EstimateFastPath(const QImage& previous, const QImage& current, ScrollAxis axis, int maxShift,
                                           std::optional<int> direction);
    static ScrollEstimate EstimateWidePath(const QImage& previous, const QImage& current, ScrollAxis axis, int maxShift,
                                           std::optional<int> direction, int& bestShift, int& runnerUpShift);

    // A narrow search around an expected step, and a search on one side.
    static ScrollEstimate EstimateByDeltaHint(const QImage& previous, const QImage& current, ScrollAxis axis, int hint,
                                              int tolerance, double maxMad);
    static ScrollEstimate EstimateByDirection(const QImage& previous, const QImage& current, ScrollAxis axis,
                                              int direction, double maxMad, int maxMagnitude, int minMagnitude);

    // The full estimate for pairs the cheap estimators cannot place.
    static ScrollEstimate Estimate(const QImage& previous, const QImage& current, ScrollAxis axis,
                                   std::optional<int> direction, int maxDelta,
                                   const std::function<void(const QString&)>& log, int expectedDelta);
    // The still bands at both ends of the axis.
    static void DetectStaticBoundsForPair(const QImage& previous, const QImage& current, ScrollAxis axis, int& leading,
                                          int& trailing);

    // What the feature translation estimator keeps between calls of a run.
    class FeatureTranslationCache
    {
    public:
        ScrollEstimate Estimate(const QImage& previous, const QImage& current, ScrollAxis axis,
                                std::optional<int> direction, qint64 previousId, qint64 currentId, int contextA,
                                int contextB);
        void Dispose();
    };
};

} // namespace Ostrane::LongScroll
