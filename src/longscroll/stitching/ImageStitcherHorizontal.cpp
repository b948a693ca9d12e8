#include "longscroll/LongScrollLogText.h"
#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/PooledGray.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ostrane::LongScroll {
namespace {

QString ErrorConfidence(const RowMatchResult& match)
{
    return DecimalText(match.Error, 1) + QLatin1Char('/') + DecimalText(match.Confidence, 2);
}

struct Verified
{
    double BlockRatio = 0.0;
    double BlockError = 999.0;
    double SeamError = 999.0;
    double Overlap = 0.0;
    int Delta = 0;
};

enum class Check
{
    Passed,
    LowTexture,
    BlockConsensus,
    Seam,
    Direction,
};

// The checks a band match passes before its step is believed.
Check VerifyMatch(const QImage& previous, const QImage& current, const QByteArray& prevGray, const QByteArray& currGray,
                  int crossCount, int alongCount, int staticLeading, int staticTrailing, int templateStart,
                  int templateLength, bool leadingSide, int step, const RowMatchResult& match,
                  std::optional<int> direction, Verified& verified)
{
    if (ImageStitcher::IsLowVariance(prevGray, crossCount, alongCount, templateStart, templateLength))
        return Check::LowTexture;
    if (!ImageStitcher::ValidateBlockConsensus(prevGray, currGray, crossCount, alongCount, templateStart,
                                               match.Position, templateLength, verified.BlockRatio,
                                               verified.BlockError))
        return Check::BlockConsensus;
    int refined = 0;
    if (!ImageStitcher::TryRefineFullResolutionSeamAlong(
            previous, current, ScrollAxis::Horizontal, leadingSide ? 2 * step : -2 * step, staticLeading,
            staticTrailing, refined, verified.SeamError, verified.Overlap, 4))
        return Check::Seam;
    verified.Delta = -refined;
    if (verified.Delta == 0 || (direction == -1 && verified.Delta >= 0) || (direction == 1 && verified.Delta <= 0))
        return Check::Direction;
    return Check::Passed;
}

ScrollEstimate AcceptedEstimate(const QString& prefix, const RowMatchResult& match, const Verified& verified,
                                int staticLeading, int staticTrailing)
{
    const double score = std::clamp(0.45 * match.Confidence + 0.3 * verified.BlockRatio + 0.15 * verified.Overlap +
                                        0.1 * std::max(0.0, 1.0 - verified.SeamError / 18.0),
                                    0.0, 1.0);
    const QString text = prefix + DecimalText(match.Error, 1) + QStringLiteral(" confidence=") +
                         DecimalText(match.Confidence, 2) + QStringLiteral(" blocks=") +
                         DecimalText(verified.BlockRatio, 2) + QLatin1Char('/') + DecimalText(verified.BlockError, 1) +
                         QStringLiteral(" seam=") + DecimalText(verified.SeamError, 1) + QLatin1Char('/') +
                         DecimalText(verified.Overlap, 2);
    return ScrollEstimate{verified.Delta, staticLeading, staticTrailing, true, QStringLiteral("MatchAccepted"),
                          score,          text};
}

ScrollEstimate Refuse(const QString& tag, int staticLeading, int staticTrailing, const QString& text)
{
    ImageStitcher::SetLast(tag, text);
    return ScrollEstimate::Unreliable(tag, staticLeading, staticTrailing, 0.0, text);
}

struct Scan
{
    RowMatchResult Match;
    bool Ran = false;
    int Step = 0;
};

} // namespace

ImageStitcher::HorizontalLayout ImageStitcher::MeasureHorizontalLayout(int alongCount, int leading, int trailing)
{
    HorizontalLayout layout;
    layout.Leading = std::min(leading, alongCount / 3);
    layout.Trailing = std::min(trailing, alongCount / 3);
    if (layout.Leading + layout.Trailing > alongCount / 2) {
        layout.Leading = std::min(layout.Leading, alongCount / 4);
        layout.Trailing = std::min(layout.Trailing, alongCount / 4);
    }
    layout.Start = layout.Leading;
    layout.End = alongCount - layout.Trailing;
    const int e = layout.End - layout.Start;
    layout.MaxSearch = std::max(1, int(std::floor(0.78 * e)));
    layout.TemplateLength = std::clamp(int(std::floor(0.32 * e)), std::min(40, e), e);
    layout.TrailingTemplate = std::max(layout.Start, layout.End - layout.TemplateLength);
    return layout;
}

ScrollEstimate ImageStitcher::EstimateHorizontal(const QImage& previous, const QImage& current,
                                                 std::optional<int> direction, int maxDelta, int expectedDelta,
                                                 const std::function<void(const QString&)>& log)
{
    if (previous.size() != current.size()) {
        const QString text = QStringLiteral("prev=%1x%2 current=%3x%4")
                                 .arg(previous.width())
                                 .arg(previous.height())
                                 .arg(current.width())
                                 .arg(current.height());
        return Refuse(QStringLiteral("FrameSizeMismatch"), 0, 0, text);
    }
    const int width = previous.width();
    const int height = previous.height();
    if (width < 24 || height < 12)
        return Refuse(QStringLiteral("InvalidSize"), 0, 0, QStringLiteral("along=%1 cross=%2").arg(width).arg(height));
    if (direction != -1 && direction != 1)
        direction.reset();
    const int alongCount = (width + 1) / 2;
    const int crossCount = (height + 1) / 2;
    int length = 0;
    if (__builtin_mul_overflow(alongCount, crossCount, &length))
        return Refuse(QStringLiteral("InvalidSize"), 0, 0, QStringLiteral("along=%1 cross=%2").arg(width).arg(height));
    PooledGray prevBuffer(length);
    PooledGray currBuffer(length);
    const QByteArray& prevGray = prevBuffer.Bytes();
    const QByteArray& currGray = currBuffer.Bytes();
    if (!ExtractGrayAlongAxis(previous, prevBuffer.Bytes(), true, alongCount, crossCount, 2, 2))
        return Refuse(QStringLiteral("ExtractPrevFailed"), 0, 0, {});
    if (!ExtractGrayAlongAxis(current, currBuffer.Bytes(), true, alongCount, crossCount, 2, 2))
        return Refuse(QStringLiteral("ExtractCurFailed"), 0, 0, {});

    int detectedLeading = 0;
    int detectedTrailing = 0;
    DetectStaticBounds(prevGray, currGray, crossCount, alongCount, detectedLeading, detectedTrailing);
    const HorizontalLayout layout = MeasureHorizontalLayout(alongCount, detectedLeading, detectedTrailing);
    const int staticLeading = std::min(width, 2 * layout.Leading);
    const int staticTrailing = std::min(width - staticLeading, 2 * layout.Trailing);

    const int a = layout.Start;
    const int b = layout.End;
    const int e = b - a;
    if (e < 12)
        return Refuse(QStringLiteral("TooSmallEffectiveArea"), staticLeading, staticTrailing,
                      QStringLiteral("effective=") + QString::number(2 * e));
    const int maxSearch = layout.MaxSearch;
    const int t = layout.TemplateLength;
    const double maxError = direction ? 36.0 : 48.0;
    const double minConfidence = direction ? 0.3 : 0.18;
    const int s = layout.TrailingTemplate;

    const auto contour = [&](ScrollEstimate& estimate) {
        if (!TryEstimateHorizontalContourFallback(previous, current, prevGray, currGray, crossCount, alongCount,
                                                  staticLeading, staticTrailing, direction, maxDelta, expectedDelta,
                                                  estimate))
            return false;
        MarkStitched(QStringLiteral("Horizontal-Contour"), estimate.Diagnostics);
        return true;
    };

    if (direction) {
        const int cap = maxDelta > 0 ? std::clamp((maxDelta + 1) / 2, 1, maxSearch) : maxSearch;
        const int expected = expectedDelta > 0 ? std::clamp((expectedDelta + 1) / 2, 1, maxSearch) : 0;
        const int radius = expected > 0 ? std::max(8, expected / 3) : cap;
        const bool leadingSide = *direction == -1;
        int from = 0;
        int to = 0;
        int start = 0;
        if (leadingSide) {
            start = a;
            from = expected > 0 ? std::max(a + 1, a + expected - radius) : a;
            to = std::min(b - t, expected > 0 ? a + expected + radius : a + cap);
        } else {
            start = s;
            from = std::max(a, expected > 0 ? s - expected - radius : s - cap);
            to = expected > 0 ? std::min(s - 1, s - expected + radius) : s;
        }
        if (from <= to) {
            const RowMatchResult match =
                FastRowMatchCore(prevGray, currGray, crossCount, alongCount, start, t, from, to, leadingSide);
            const int step = leadingSide ? match.Position - a : s - match.Position;
            ScrollEstimate estimate;
            if (step > 0 && TryBuildHorizontalEstimate(previous, current, prevGray, currGray, crossCount, alongCount,
                                                       staticLeading, staticTrailing, start, t, leadingSide, step,
                                                       match, direction, maxError, minConfidence, estimate)) {
                MarkStitched(QStringLiteral("GrayBlock-Horizontal-Local"), estimate.Diagnostics);
                return estimate;
            }
        }
    }

    Scan lead;
    Scan trail;
    if (direction != 1) {
        lead.Ran = true;
        lead.Match = FastRowMatchCore(prevGray, currGray, crossCount, alongCount, a, t, a,
                                      std::max(a, std::min(b - t, a + maxSearch)), true);
        if (IsTrustedMatch(lead.Match, maxError, minConfidence))
            lead.Step = lead.Match.Position - a;
    }
    if (direction != -1) {
        trail.Ran = true;
        trail.Match =
            FastRowMatchCore(prevGray, currGray, crossCount, alongCount, s, t, std::max(a, s - maxSearch), s, false);
        if (IsTrustedMatch(trail.Match, maxError, minConfidence))
            trail.Step = s - trail.Match.Position;
    }
    for (Scan* scan : {&lead, &trail})
        if (!scan->Ran) {
            scan->Match.Error = 999.0;
            scan->Match.Confidence = 0.0;
            scan->Match.Found = false;
        }
    const QString bothText = QStringLiteral("leading=") + ErrorConfidence(lead.Match) + QStringLiteral(" trailing=") +
                             ErrorConfidence(trail.Match);

    bool leadingSide = false;
    if (direction == -1) {
        leadingSide = true;
    } else if (direction == 1) {
        leadingSide = false;
    } else if (lead.Step > 0 && trail.Step > 0) {
        const double leadRatio = lead.Match.Error / std::max(0.05, lead.Match.Confidence);
        const double trailRatio = trail.Match.Error / std::max(0.05, trail.Match.Confidence);
        if (std::abs(leadRatio - trailRatio) < 1.5)
            return Refuse(QStringLiteral("AmbiguousDirection"), staticLeading, staticTrailing, bothText);
        leadingSide = leadRatio < trailRatio;
    } else if (lead.Step > 0 || trail.Step > 0) {
        leadingSide = lead.Step > 0;
    } else {
        ScrollEstimate estimate;
        if (contour(estimate))
            return estimate;
        const bool repeated =
            (lead.Match.Found && lead.Match.Ambiguous) || (trail.Match.Found && trail.Match.Ambiguous);
        const QString reason = repeated ? QStringLiteral("RepeatedTexture") : QStringLiteral("NoStableMatch");
        if (log)
            log(QStringLiteral("ImageStitcher: horizontal match rejected (") + reason + QStringLiteral(")."));
        return Refuse(reason, staticLeading, staticTrailing, bothText);
    }

    const Scan& chosen = leadingSide ? lead : trail;
    const RowMatchResult& match = chosen.Match;
    const int start = leadingSide ? a : s;
    const QString matchText = QStringLiteral("error=") + DecimalText(match.Error, 1) + QStringLiteral(" confidence=") +
                              DecimalText(match.Confidence, 2);
    ScrollEstimate fallback;
    if (chosen.Step <= 0 || !IsTrustedMatch(match, maxError, minConfidence)) {
        if (contour(fallback))
            return fallback;
        const bool repeated = match.Found && match.Ambiguous;
        return Refuse(repeated ? QStringLiteral("RepeatedTexture") : QStringLiteral("LowConfidence"), staticLeading,
                      staticTrailing, matchText);
    }
    Verified verified;
    switch (VerifyMatch(previous, current, prevGray, currGray, crossCount, alongCount, staticLeading, staticTrailing,
                        start, t, leadingSide, chosen.Step, match, direction, verified)) {
    case Check::LowTexture:
        if (contour(fallback))
            return fallback;
        return Refuse(QStringLiteral("LowTexture"), staticLeading, staticTrailing, matchText);
    case Check::BlockConsensus:
        if (contour(fallback))
            return fallback;
        return Refuse(QStringLiteral("BlockConsensusFailed"), staticLeading, staticTrailing,
                      QStringLiteral("inliers=") + DecimalText(verified.BlockRatio, 2) + QStringLiteral(" error=") +
                          DecimalText(verified.BlockError, 1));
    case Check::Seam:
        if (contour(fallback))
            return fallback;
        return Refuse(QStringLiteral("SeamValidationFailed"), staticLeading, staticTrailing,
                      QStringLiteral("seam=") + DecimalText(verified.SeamError, 1) + QStringLiteral(" overlap=") +
                          DecimalText(verified.Overlap, 2));
    case Check::Direction:
        return Refuse(QStringLiteral("DirectionMismatch"), staticLeading, staticTrailing,
                      QStringLiteral("delta=") + QString::number(verified.Delta));
    case Check::Passed:
        break;
    }
    ScrollEstimate estimate =
        AcceptedEstimate(QStringLiteral("error="), match, verified, staticLeading, staticTrailing);
    MarkStitched(QStringLiteral("GrayBlock-Horizontal"), estimate.Diagnostics);
    return estimate;
}

bool ImageStitcher::TryBuildHorizontalEstimate(const QImage& previous, const QImage& current,
                                               const QByteArray& prevGray, const QByteArray& currGray, int crossCount,
                                               int alongCount, int staticLeading, int staticTrailing, int templateStart,
                                               int templateLength, bool leadingSide, int step,
                                               const RowMatchResult& match, std::optional<int> direction,
                                               double maxError, double minConfidence, ScrollEstimate& estimate)
{
    if (step <= 0 || !IsTrustedMatch(match, maxError, minConfidence))
        return false;
    Verified verified;
    if (VerifyMatch(previous, current, prevGray, currGray, crossCount, alongCount, staticLeading, staticTrailing,
                    templateStart, templateLength, leadingSide, step, match, direction, verified) != Check::Passed)
        return false;
    estimate = AcceptedEstimate(QStringLiteral("local error="), match, verified, staticLeading, staticTrailing);
    return true;
}

bool ImageStitcher::TryEstimateHorizontalContourFallback(const QImage& previous, const QImage& current,
                                                         const QByteArray& prevGray, const QByteArray& currGray,
                                                         int crossCount, int alongCount, int staticLeading,
                                                         int staticTrailing, std::optional<int> direction, int maxDelta,
                                                         int expectedDelta, ScrollEstimate& estimate)
{
    HorizontalContourCandidate back;
    HorizontalContourCandidate onward;
    const auto run = [&](int sign, HorizontalContourCandidate& candidate) {
        return TryEstimateHorizontalContourDirection(previous, current, prevGray, currGray, crossCount, alongCount,
                                                     staticLeading, staticTrailing, sign, maxDelta, expectedDelta,
                                                     candidate);
    };
    if (direction == -1 || direction == 1) {
        HorizontalContourCandidate& candidate = *direction == -1 ? back : onward;
        if (!run(*direction, candidate))
            return false;
        estimate = candidate.Estimate;
        return true;
    }
    const bool backOk = run(-1, back);
    const bool onwardOk = run(1, onward);
    if (!backOk && !onwardOk)
        return false;
    if (backOk != onwardOk) {
        estimate = backOk ? back.Estimate : onward.Estimate;
        estimate.Diagnostics += backOk ? QStringLiteral(" direction=leading opposing=rejected")
                                       : QStringLiteral(" direction=trailing opposing=rejected");
        return true;
    }
    const double backCost = back.CoarseCost + 0.45 * back.SeamCost;
    const double onwardCost = onward.CoarseCost + 0.45 * onward.SeamCost;
    const bool backWins = backCost <= onwardCost;
    const HorizontalContourCandidate& chosen = backWins ? back : onward;
    const HorizontalContourCandidate& opposing = backWins ? onward : back;
    const double chosenCost = backWins ? backCost : onwardCost;
    const double opposingCost = backWins ? onwardCost : backCost;
    const double gap = opposingCost - chosenCost;
    if (gap < std::max(0.3, 0.3 * chosenCost) ||
        opposing.CoarseCost - chosen.CoarseCost < std::max(0.12, 0.2 * chosen.CoarseCost))
        return false;
    estimate = chosen.Estimate;
    estimate.Diagnostics += QStringLiteral(" direction=") +
                            (estimate.ViewportDeltaAlong < 0 ? QStringLiteral("leading") : QStringLiteral("trailing")) +
                            QStringLiteral(" opposingCost=") + DecimalText(opposingCost, 2) + QStringLiteral(" gap=") +
                            DecimalText(gap, 2);
    return true;
}

bool ImageStitcher::TryEstimateHorizontalContourDirection(const QImage& previous, const QImage& current,
                                                          const QByteArray& prevGray, const QByteArray& currGray,
                                                          int crossCount, int alongCount, int staticLeading,
                                                          int staticTrailing, int direction, int maxDelta,
                                                          int expectedDelta, HorizontalContourCandidate& candidate)
{
    const int maxAlong = int(std::floor(0.78 * alongCount));
    int hi = maxDelta > 0 ? std::clamp((maxDelta + 1) / 2, 1, std::max(1, maxAlong)) : std::max(1, maxAlong);
    int lo = 1;
    if (expectedDelta > 0) {
        const int centre = std::clamp((expectedDelta + 1) / 2, 1, hi);
        const int reach = std::max(12, int(std::ceil(0.55 * centre)));
        lo = std::max(1, centre - reach);
        hi = std::min(hi, centre + reach);
    }
    struct Sample
    {
        double Cost;
        double Edge;
        int Index;
    };
    std::vector<Sample> samples;
    for (int i = lo; i <= hi; ++i) {
        double cost = 0.0;
        double edge = 0.0;
        if (TryMeasureHorizontalContour(prevGray, currGray, alongCount, crossCount, direction == 1 ? -i : i,
                                        staticLeading / 2, staticTrailing / 2, 4, 8, cost, edge))
            samples.push_back({cost, edge, i});
    }
    if (samples.empty())
        return false;
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& x, const Sample& y) {
        if (std::isnan(x.Cost) || std::isnan(y.Cost))
            return std::isnan(x.Cost) && !std::isnan(y.Cost);
        return x.Cost < y.Cost;
    });
    const double coarse = samples.front().Cost;
    const double edge0 = samples.front().Edge;
    const int i0 = samples.front().Index;
    std::optional<double> near;
    std::optional<double> far;
    const double valleyLimit = coarse + std::max(0.08, 0.2 * coarse);
    int valleyLow = i0;
    int valleyHigh = i0;
    for (size_t k = 1; k < samples.size(); ++k) {
        const Sample& sample = samples[k];
        const int distance = std::abs(sample.Index - i0);
        if (distance >= 3 && (!near || sample.Cost < *near))
            near = sample.Cost;
        if (distance >= 12 && (!far || sample.Cost < *far))
            far = sample.Cost;
        if (sample.Cost <= valleyLimit) {
            valleyLow = std::min(valleyLow, sample.Index);
            valleyHigh = std::max(valleyHigh, sample.Index);
        }
    }
    const int valley = valleyHigh - valleyLow;
    if (coarse > 6.0 || edge0 < 0.005 || !near || *near - coarse < std::max(0.015, 0.04 * coarse) || valley > 10 ||
        !far || *far - coarse < std::max(0.03, 0.15 * coarse))
        return false;
    int refined = 0;
    double seamCost = 0.0;
    double seamEdge = 0.0;
    if (!TryRefineHorizontalContourSeam(previous, current, direction == 1 ? -2 * i0 : 2 * i0, staticLeading,
                                        staticTrailing, refined, seamCost, seamEdge))
        return false;
    const int delta = -refined;
    if (delta == 0 || (direction == 1) != (delta > 0))
        return false;
    const double score = std::clamp(std::min(0.16, (*far - coarse) / 12.0) + 0.58 + std::min(0.18, seamEdge / 12.0) +
                                        std::max(0.0, 0.08 - seamCost / 120.0),
                                    0.0, 0.9);
    const QString text = QStringLiteral("contour coarse=") + DecimalText(coarse, 2) + QLatin1Char('/') +
                         DecimalText(*near, 2) + QLatin1Char('/') + DecimalText(*far, 2) + QStringLiteral(" valley=") +
                         QString::number(valley) + QStringLiteral(" edge=") + DecimalText(edge0, 2) +
                         QStringLiteral(" seam=") + DecimalText(seamCost, 2) + QLatin1Char('/') +
                         DecimalText(seamEdge, 2);
    candidate.CoarseCost = coarse;
    candidate.FarAlternative = *far;
    candidate.NearAlternative = *near;
    candidate.SeamCost = seamCost;
    candidate.ValleyWidth = valley;
    candidate.Estimate =
        ScrollEstimate{delta, staticLeading, staticTrailing, true, QStringLiteral("MatchAccepted"), score, text};
    return true;
}

bool ImageStitcher::TryRefineHorizontalContourSeam(const QImage& previous, const QImage& current, int shift,
                                                   int staticLeading, int staticTrailing, int& refinedShift,
                                                   double& seamCost, double& seamEdge)
{
    refinedShift = shift;
    seamCost = 999.0;
    seamEdge = 0.0;
    if (previous.isNull() || current.isNull())
        return false;
    const int width = std::min(previous.width(), current.width());
    const int height = std::min(previous.height(), current.height());
    if (width < 24 || height < 12)
        return false;
    const int crossCount = (height + 1) / 2;
    int length = 0;
    if (__builtin_mul_overflow(width, crossCount, &length))
        return false;
    PooledGray a(length);
    PooledGray b(length);
    if (!ExtractGrayAlongAxis(previous, a.Bytes(), true, width, crossCount, 1, 2) ||
        !ExtractGrayAlongAxis(current, b.Bytes(), true, width, crossCount, 1, 2))
        return false;
    double best = std::numeric_limits<double>::infinity();
    double bestEdge = 0.0;
    int bestShift = shift;
    for (int candidate = shift - 4; candidate <= shift + 4; ++candidate) {
        if (candidate == 0)
            continue;
        double cost = 0.0;
        double edge = 0.0;
        if (TryMeasureHorizontalContour(a.Bytes(), b.Bytes(), width, crossCount, candidate, staticLeading,
                                        staticTrailing, 2, 4, cost, edge) &&
            cost < best) {
            best = cost;
            bestEdge = edge;
            bestShift = candidate;
        }
    }
    if (!std::isfinite(best))
        return false;
    refinedShift = bestShift;
    seamCost = best;
    seamEdge = bestEdge;
    return best <= 7.0 && bestEdge >= 0.003;
}

bool ImageStitcher::TryMeasureHorizontalContour(const QByteArray& prevGray, const QByteArray& currGray, int alongCount,
                                                int crossCount, int shift, int leading, int trailing, int alongStep,
                                                int crossStep, double& cost, double& edge)
{
    cost = 0.0;
    edge = 0.0;
    if (alongCount <= 0 || crossCount <= 0 || alongStep <= 0 || crossStep <= 0 ||
        prevGray.size() < qint64(alongCount) * crossCount || currGray.size() < qint64(alongCount) * crossCount)
        return false;
    const int from = std::clamp(leading, 0, alongCount);
    const int to = std::clamp(alongCount - trailing, from, alongCount);
    const int start = std::max(from, from - shift);
    const int end = std::min(to, to - shift);
    if (end - start < 0.22 * (to - from))
        return false;
    const auto* p = reinterpret_cast<const uchar*>(prevGray.constData());
    const auto* q = reinterpret_cast<const uchar*>(currGray.constData());
    qint64 intensity = 0;
    qint64 gradient = 0;
    qint64 edges = 0;
    qint64 samples = 0;
    for (int a = start + 1; a < end; a += alongStep) {
        const qsizetype rowP = qsizetype(a) * crossCount;
        const qsizetype rowP1 = rowP - crossCount;
        const qsizetype rowQ = qsizetype(a + shift) * crossCount;
        const qsizetype rowQ1 = rowQ - crossCount;
        for (int c = 0; c < crossCount; c += crossStep) {
            const int pv = p[rowP + c];
            const int qv = q[rowQ + c];
            const int gp = std::abs(pv - p[rowP1 + c]);
            const int gq = std::abs(qv - q[rowQ1 + c]);
            intensity += std::abs(pv - qv);
            gradient += std::abs(gp - gq);
            edges += gp + gq;
            ++samples;
        }
    }
    if (samples < 96)
        return false;
    cost = (double(intensity) + 1.2 * double(gradient)) / double(samples);
    edge = double(edges) / (2.0 * double(samples));
    return true;
}

} // namespace Ostrane::LongScroll
