#pragma once

#include "longscroll/ScrollAxis.h"
#include "longscroll/stitching/RowMatchResult.h"
#include "longscroll/stitching/ScrollEstimate.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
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
    // How far the OpenCV estimator searches for Estimate.
    static int OpenCvSearchLimit(const QImage& previous, const QImage& current, ScrollAxis axis, int maxDelta);
    // The vertical branch: the size of the step when reverse or forward is
    // given, else signed; 0 for none.
    static int EstimateScrollDelta(const QImage& previous, const QImage& current,
                                   const std::function<void(const QString&)>& log, int& staticLeading,
                                   int& staticTrailing, bool reverse, bool forward, int maxDelta);
    static int EstimateScrollDeltaLegacy(const QImage& previous, const QImage& current,
                                         const std::function<void(const QString&)>& log, int& staticLeading,
                                         int& staticTrailing, bool reverse, bool forward, int maxDelta);

    // OpenCV: prepared once per process; the thread count is process-wide
    // and shared with every other OpenCV user (recognition and matting
    // preparation among them).
    static void EnsureOpenCvCpuOnly();
    // 8-bit gray of the top-left width x height pixels; empty on failure.
    static cv::Mat CreateGrayMatForOpenCv(const QImage& bitmap, int width, int height);
    // The still bands at both ends of the axis; with the page's step
    // (signed, the current frame's leading line less the previous one's),
    // only lines the step does not explain as well show a band still.
    static void DetectStaticBoundsForPair(const QImage& previous, const QImage& current, ScrollAxis axis, int& leading,
                                          int& trailing, int step = 0);
    static int EstimateScrollDeltaOpenCv(const QImage& previous, const QImage& current, ScrollAxis axis, bool reverse,
                                         bool forward, int& staticLeading, int& staticTrailing, int searchLimit,
                                         bool horizontal);

    // Sideways steps on half-size gray copies, with a contour fallback.
    struct HorizontalContourCandidate
    {
        double CoarseCost = 0.0;
        double FarAlternative = 0.0;
        double NearAlternative = 0.0;
        double SeamCost = 0.0;
        int ValleyWidth = 0;
        ScrollEstimate Estimate;
    };
    // The sideways search on half-size columns: still bands capped, the
    // moving area [Start, End), the template and how far it is searched.
    struct HorizontalLayout
    {
        int Leading = 0;
        int Trailing = 0;
        int Start = 0;
        int End = 0;
        int MaxSearch = 0;
        int TemplateLength = 0;
        int TrailingTemplate = 0;
    };
    static HorizontalLayout MeasureHorizontalLayout(int alongCount, int leading, int trailing);
    static ScrollEstimate EstimateHorizontal(const QImage& previous, const QImage& current,
                                             std::optional<int> direction, int maxDelta, int expectedDelta,
                                             const std::function<void(const QString&)>& log);
    static bool TryBuildHorizontalEstimate(const QImage& previous, const QImage& current, const QByteArray& prevGray,
                                           const QByteArray& currGray, int crossCount, int alongCount,
                                           int staticLeading, int staticTrailing, int templateStart, int templateLength,
                                           bool leadingSide, int step, const RowMatchResult& match,
                                           std::optional<int> direction, double maxError, double minConfidence,
                                           ScrollEstimate& estimate);
    static bool TryEstimateHorizontalContourFallback(const QImage& previous, const QImage& current,
                                                     const QByteArray& prevGray, const QByteArray& currGray,
                                                     int crossCount, int alongCount, int staticLeading,
                                                     int staticTrailing, std::optional<int> direction, int maxDelta,
                                                     int expectedDelta, ScrollEstimate& estimate);
    static bool TryEstimateHorizontalContourDirection(const QImage& previous, const QImage& current,
                                                      const QByteArray& prevGray, const QByteArray& currGray,
                                                      int crossCount, int alongCount, int staticLeading,
                                                      int staticTrailing, int direction, int maxDelta,
                                                      int expectedDelta, HorizontalContourCandidate& candidate);
    static bool TryRefineHorizontalContourSeam(const QImage& previous, const QImage& current, int shift,
                                               int staticLeading, int staticTrailing, int& refinedShift,
                                               double& seamCost, double& seamEdge);
    static bool TryMeasureHorizontalContour(const QByteArray& prevGray, const QByteArray& currGray, int alongCount,
                                            int crossCount, int shift, int leading, int trailing, int alongStep,
                                            int crossStep, double& cost, double& edge);

    // ORB feature matching.
    struct FeatureShift
    {
        float Along = 0.0F;
        float Cross = 0.0F;
        QPointF Previous;
        bool operator==(const FeatureShift&) const = default;
        QString ToString() const;
    };
    struct FeatureKey
    {
        qint64 Id = 0;
        int ContextA = 0;
        int ContextB = 0;
        int Width = 0;
        int Height = 0;
        bool operator==(const FeatureKey&) const = default;
    };
    // The prepared form of one bitmap: gray, keypoints and descriptors.
    class FeatureFrame
    {
    public:
        FeatureFrame(const QImage& bitmap, const FeatureKey& key);
        ~FeatureFrame();
        FeatureFrame(const FeatureFrame&) = delete;
        FeatureFrame& operator=(const FeatureFrame&) = delete;

        const FeatureKey& Key() const { return m_key; }
        const cv::Mat& Gray() const;
        const cv::Mat& Descriptors() const;
        const std::vector<std::pair<float, float>>& Keypoints() const { return m_keypoints; }
        double Scale() const { return m_scale; }

    private:
        struct Mats;
        FeatureKey m_key;
        std::unique_ptr<Mats> m_mats;
        std::vector<std::pair<float, float>> m_keypoints;
        double m_scale = 1.0;
    };
    // What the feature translation estimator keeps between calls of a run:
    // the last two prepared frames.
    class FeatureTranslationCache
    {
    public:
        ScrollEstimate Estimate(const QImage& previous, const QImage& current, ScrollAxis axis,
                                std::optional<int> direction, qint64 previousId, qint64 currentId, int contextA,
                                int contextB);
        void Dispose();
        // How many frames were prepared so far; for tests.
        int Prepared() const { return m_prepared; }

    private:
        std::unique_ptr<FeatureFrame> m_previous;
        std::unique_ptr<FeatureFrame> m_current;
        int m_prepared = 0;
    };
    static ScrollEstimate EstimateFeatureTranslation(const QImage& previous, const QImage& current, ScrollAxis axis,
                                                     std::optional<int> direction);
    static ScrollEstimate EstimateFeatureTranslationCore(const FeatureFrame& previous, const FeatureFrame& current,
                                                         ScrollAxis axis, std::optional<int> direction);
    static FeatureShift FindFeatureMode(const std::vector<FeatureShift>& shifts, double tolerance);
    static bool VerifyFeatureOverlap(const cv::Mat& previous, const cv::Mat& current, bool horizontal, int delta,
                                     QString& text);
    static double FeaturePatchError(const cv::Mat& previous, const cv::Mat& current, float x, float y, ScrollAxis axis,
                                    int delta);
};

} // namespace Ostrane::LongScroll
