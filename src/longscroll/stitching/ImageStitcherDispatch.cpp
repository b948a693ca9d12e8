#include "longscroll/stitching/ImageStitcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Ostrane::LongScroll {
namespace {

int SaturatedRound(double value)
{
    const double rounded = std::nearbyint(value);
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(rounded);
}

ScrollEstimate AcceptedFromLast(int delta, const QString& reason, int staticLeading, int staticTrailing)
{
    const QString text = QString(QStringLiteral("source=") + ImageStitcher::GetLastDeltaSource() + QLatin1Char(' ') +
                                 ImageStitcher::GetLastDeltaScore())
                             .trimmed();
    return ScrollEstimate{delta, staticLeading, staticTrailing, true, reason, 1.0, text};
}

} // namespace

int ImageStitcher::OpenCvSearchLimit(const QImage& previous, const QImage& current, ScrollAxis axis, int maxDelta)
{
    if (axis == ScrollAxis::Horizontal)
        return std::max(0, maxDelta);
    return std::max(64, SaturatedRound(0.6 * std::min(previous.height(), current.height())));
}

ScrollEstimate ImageStitcher::Estimate(const QImage& previous, const QImage& current, ScrollAxis axis,
                                       std::optional<int> direction, int maxDelta,
                                       const std::function<void(const QString&)>& log, int expectedDelta)
{
    if (previous.isNull() || current.isNull()) {
        SetLast(QStringLiteral("InvalidFrame"), {});
        return ScrollEstimate::Unreliable(QStringLiteral("InvalidFrame"));
    }
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const int searchLimit = horizontal
                                ? std::max(0, maxDelta)
                                : std::max(64, SaturatedRound(0.6 * std::min(previous.height(), current.height())));
    const bool reverse = direction == -1;
    const bool forward = direction == 1;
    int staticLeading = 0;
    int staticTrailing = 0;
    int d = EstimateScrollDeltaOpenCv(previous, current, axis, reverse, forward, staticLeading, staticTrailing,
                                      searchLimit, horizontal);
    if (d != 0) {
        if (reverse)
            d = -d;
        return AcceptedFromLast(d, QStringLiteral("MatchAccepted"), staticLeading, staticTrailing);
    }
    if (horizontal)
        return EstimateHorizontal(previous, current, direction, maxDelta, expectedDelta, log);
    d = EstimateScrollDelta(previous, current, log, staticLeading, staticTrailing, reverse, forward, maxDelta);
    if (reverse && d != 0)
        d = -d;
    const QString source = GetLastDeltaSource();
    if (d == 0)
        return ScrollEstimate::Unreliable(NormalizeFailureReason(source), staticLeading, staticTrailing, 0.0,
                                          GetLastDeltaScore());
    return AcceptedFromLast(
        d, source == u"FeatureTranslation" ? QStringLiteral("FeatureTranslation") : QStringLiteral("MatchAccepted"),
        staticLeading, staticTrailing);
}

int ImageStitcher::EstimateScrollDelta(const QImage& previous, const QImage& current,
                                       const std::function<void(const QString&)>& log, int& staticLeading,
                                       int& staticTrailing, bool reverse, bool forward, int maxDelta)
{
    if (const int step = EstimateScrollDeltaLegacy(previous, current, log, staticLeading, staticTrailing, reverse,
                                                   forward, maxDelta))
        return step;
    const std::optional<int> direction =
        reverse ? std::optional<int>(-1) : (forward ? std::optional<int>(1) : std::optional<int>());
    const ScrollEstimate feature = EstimateFeatureTranslation(previous, current, ScrollAxis::Vertical, direction);
    if (!feature.IsReliable)
        return 0;
    return direction ? std::abs(feature.ViewportDeltaAlong) : feature.ViewportDeltaAlong;
}

} // namespace Ostrane::LongScroll
