#pragma once

#include "longscroll/ScrollAxis.h"
#include "longscroll/stitching/RowMatchResult.h"
#include "longscroll/stitching/ScrollEstimate.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace cv {
class Mat;
}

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
    // The magnitudes each of them measures on frames of this along length;
    // an empty search (Last < First) when nothing fits.
    struct HintSearch
    {
        int First = 0;
        int Last = -1;
        // Magnitudes of the noise floor; the direction search leaves out
        // those within 8 of its winner.
        std::vector<int> Noise;
    };
    static HintSearch DeltaHintSearch(int along, int hint, int tolerance);
    static HintSearch DirectionSearch(int along, int maxMagnitude, int minMagnitude);

    // Gray copies of frames: (38 R + 75 G + 15 B) >> 7 per pixel.
    static QImage::Format ResolveLockFormat(const QImage& bitmap);
    static int ToGray(const uchar* row, int offset)
    {
        return (38 * row[offset + 2] + 75 * row[offset + 1] + 15 * row[offset]) >> 7;
    }
    // Output pixel (i, o) is source pixel (i stepX, o stepY); pixels outside
    // the bitmap are left as they were.
    static bool ExtractGrayToArray(const QImage& bitmap, QByteArray& destination, int outputWidth, int outputHeight,
                                   int stepX, int stepY);
    // destination[along * crossCount + cross]: one row per along position.
    static bool ExtractGrayAlongAxis(const QImage& bitmap, QByteArray& destination, bool horizontal, int alongCount,
                                     int crossCount, int alongStep, int crossStep);
    // Still rows at both ends (at most height / 2 from each side).
    static void DetectStaticBounds(const QByteArray& previous, const QByteArray& current, int width, int height,
                                   int& leading, int& trailing);
    static int ScanFixedLeading(const QByteArray& previous, const QByteArray& current, int width, int maxRows);
    static int ScanFixedTrailing(const QByteArray& previous, const QByteArray& current, int width, int height,
                                 int maxRows);
    static bool IsRowMatch(const QByteArray& previous, const QByteArray& current, int width, int previousRow,
                           int currentRow);
    // The same on 8-bit gray matrices, by rows and, sideways, by columns.
    static void DetectStaticBounds(const cv::Mat& previous, const cv::Mat& current, int& leading, int& trailing);
    static void DetectStaticBoundsHorizontal(const cv::Mat& previous, const cv::Mat& current, int& leading,
                                             int& trailing);
    static bool IsRowMatchFast(const uchar* previous, const uchar* current, int width);
    static bool IsColMatchFast(const cv::Mat& previous, const cv::Mat& current, int column);
    // Too flat to match: little spread and little edge.
    static bool IsLowVariance(const QByteArray& gray, int width, int height, int startRow, int rows);

    // Where a band of previous rows reappears in the current gray image.
    static RowMatchResult FastRowMatchCore(const QByteArray& previous, const QByteArray& current, int width, int height,
                                           int referenceStart, int bandRows, int searchFrom, int searchTo,
                                           bool ascending);
    static bool IsTrustedMatch(const RowMatchResult& result, double maxError, double minConfidence);
    // Bands at the start, middle and end of the moving rows of half-size
    // images; Delta in full-size rows, sorted ascending.
    static std::vector<LocalBandCandidate>
    FindLocalBandCandidates(const QByteArray& previous, const QByteArray& current, int width, int height, int leading,
                            int trailing, int maxDistance, bool ascending, double maxError, double minConfidence);
    // Into the list unless one within 4 rows of its Delta matches as well.
    static void AddLocalBandCandidate(std::vector<LocalBandCandidate>& candidates, const LocalBandCandidate& candidate);
    static bool ValidateBlockConsensus(const QByteArray& previous, const QByteArray& current, int width, int height,
                                       int previousStart, int currentStart, int bandRows, double& ratio, double& error);
    // Previous row r against current row r + delta over the moving rows.
    static bool ValidateFullOverlapSeam(const QByteArray& previous, const QByteArray& current, int width, int height,
                                        int delta, int leading, int trailing, double& error, double& overlap);
    static bool TryRefineFullResolutionSeam(const QImage& previous, const QImage& current, int approximateDelta,
                                            int leading, int trailing, int& refinedDelta, double& error,
                                            double& overlap, int radius);
    static bool TryRefineFullResolutionSeamAlong(const QImage& previous, const QImage& current, ScrollAxis axis,
                                                 int approximateDelta, int leading, int trailing, int& refinedDelta,
                                                 double& error, double& overlap, int radius);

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
