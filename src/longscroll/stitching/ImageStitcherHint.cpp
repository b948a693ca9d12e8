#include "longscroll/AxisGeometry.h"
#include "longscroll/stitching/ImageStitcher.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrane::LongScroll {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// A step must leave this much overlap to be measured.
constexpr int MinOverlap = 128;

bool SizesFit(const QImage& previous, const QImage& current, ScrollAxis axis)
{
    const int along = AxisGeometry::AlongLength(axis, previous.size());
    const int cross = AxisGeometry::CrossLength(axis, previous.size());
    return along == AxisGeometry::AlongLength(axis, current.size()) && along > MinOverlap &&
           cross == AxisGeometry::CrossLength(axis, current.size()) && cross >= 8;
}

QString One(double value)
{
    return QLocale().toString(value, 'f', 1);
}

// What the pixel checks found for the best shift of a search.
struct Verdict
{
    double Best = Infinity;
    int BestShift = 0;
    double Noise = Infinity;
    double Seam = Infinity;
    double Edge = Infinity;
    bool Candidate = false;
    bool SeamRejected = false;
};

void Judge(const QImage& previous, const QImage& current, ScrollAxis axis, double maxMad, Verdict& verdict)
{
    verdict.Candidate = verdict.BestShift != 0 && verdict.Best <= maxMad;
    // Content that matches wrong shifts almost as well proves nothing.
    if (verdict.Candidate && std::isfinite(verdict.Noise) && verdict.Best >= verdict.Noise - 2.0)
        verdict.Candidate = false;
    if (!verdict.Candidate)
        return;
    verdict.Seam = ImageStitcher::SeamBandMad(previous, current, axis, verdict.BestShift, 24);
    verdict.Edge = ImageStitcher::AppendEdgeMad(previous, current, axis, verdict.BestShift, 24);
    if (verdict.Seam > 12.0 || verdict.Edge > 12.0) {
        verdict.Candidate = false;
        verdict.SeamRejected = true;
    }
}

// "mad= noise= seam= edge=" with the noise as given.
QString Pairs(const Verdict& verdict, const QString& noise)
{
    return QStringLiteral(" mad=") + One(verdict.Best) + QStringLiteral(" noise=") + noise + QStringLiteral(" seam=") +
           One(verdict.Seam) + QStringLiteral(" edge=") + One(verdict.Edge);
}

ScrollEstimate Outcome(const Verdict& verdict, const QString& head, const QString& accepted, const QString& refused)
{
    const QString recorded = head + Pairs(verdict, One(verdict.Noise));
    if (verdict.Candidate) {
        ImageStitcher::SetLast(accepted, recorded);
        return ScrollEstimate{verdict.BestShift,
                              0,
                              0,
                              true,
                              accepted,
                              std::clamp(1.0 - verdict.Best / 24.0, 0.0, 1.0),
                              head + QStringLiteral(" mad=") + One(verdict.Best) + QStringLiteral(" delta=") +
                                  QString::number(verdict.BestShift)};
    }
    ImageStitcher::SetLast(refused, recorded);
    const QString noise = std::isfinite(verdict.Noise) ? One(verdict.Noise) : QStringLiteral("n/a");
    return ScrollEstimate::Unreliable(refused, 0, 0, 0.0, head + Pairs(verdict, noise));
}

} // namespace

ImageStitcher::HintSearch ImageStitcher::DeltaHintSearch(int along, int hint, int tolerance)
{
    HintSearch search;
    const int limit = along - MinOverlap;
    const int magnitude = std::abs(hint);
    search.First = std::max(8, magnitude - tolerance);
    search.Last = std::min(limit, magnitude + tolerance);
    const int step = std::max(1, tolerance);
    const int start = std::max(8, magnitude + step + 8);
    const int end = std::min(limit, magnitude + 4 * step);
    if (end > start)
        for (int k = start; k <= end; k += step)
            search.Noise.push_back(k);
    return search;
}

ImageStitcher::HintSearch ImageStitcher::DirectionSearch(int along, int maxMagnitude, int minMagnitude)
{
    HintSearch search;
    const int limit = along - MinOverlap;
    search.First = minMagnitude <= 0 ? 1 : std::min(minMagnitude, limit);
    search.Last = maxMagnitude > 0 ? std::min(maxMagnitude, limit) : limit;
    for (int k = search.First; k <= search.Last; k += 16)
        search.Noise.push_back(k);
    return search;
}

ScrollEstimate ImageStitcher::EstimateByDeltaHint(const QImage& previous, const QImage& current, ScrollAxis axis,
                                                  int hint, int tolerance, double maxMad)
{
    if (previous.isNull() || current.isNull() || hint == 0 || tolerance < 0)
        return ScrollEstimate::Unreliable(QStringLiteral("HintInvalid"));
    if (!SizesFit(previous, current, axis))
        return ScrollEstimate::Unreliable(QStringLiteral("HintSizeMismatch"));
    const HintSearch search = DeltaHintSearch(AxisGeometry::AlongLength(axis, previous.size()), hint, tolerance);
    if (search.Last < search.First)
        return ScrollEstimate::Unreliable(QStringLiteral("HintOutOfRange"), 0, 0, 0.0,
                                          QStringLiteral("hint=") + QString::number(hint) + QStringLiteral(" from=") +
                                              QString::number(search.First) + QStringLiteral(" to=") +
                                              QString::number(search.Last));

    const int sign = hint < 0 ? -1 : 1;
    Verdict verdict;
    for (int k = search.First; k <= search.Last; ++k) {
        const double mad = FullOverlapMad(previous, current, axis, sign * k);
        if (mad < verdict.Best) {
            verdict.Best = mad;
            verdict.BestShift = sign * k;
        }
        // A well-predicted step costs a few measurements only.
        if (verdict.Best <= 1.5)
            break;
    }
    for (int k : search.Noise)
        verdict.Noise = std::min(verdict.Noise, FullOverlapMad(previous, current, axis, sign * k));
    Judge(previous, current, axis, maxMad, verdict);
    const QString head = QStringLiteral("hint=") + QString::number(hint);
    if (verdict.SeamRejected)
        return Outcome(verdict, head, QStringLiteral("HintSeam"), QStringLiteral("HintLocalSeamReject"));
    return Outcome(verdict, head, QStringLiteral("HintSeam"), QStringLiteral("HintUnreliable"));
}

ScrollEstimate ImageStitcher::EstimateByDirection(const QImage& previous, const QImage& current, ScrollAxis axis,
                                                  int direction, double maxMad, int maxMagnitude, int minMagnitude)
{
    if (previous.isNull() || current.isNull() || direction == 0)
        return ScrollEstimate::Unreliable(QStringLiteral("DirectionHintInvalid"));
    if (!SizesFit(previous, current, axis))
        return ScrollEstimate::Unreliable(QStringLiteral("DirectionHintSizeMismatch"));
    const HintSearch search =
        DirectionSearch(AxisGeometry::AlongLength(axis, previous.size()), maxMagnitude, minMagnitude);
    if (search.Last < search.First)
        return ScrollEstimate::Unreliable(QStringLiteral("DirectionHintOutOfRange"));

    Verdict verdict;
    const auto measure = [&](int k) {
        const double mad = FullOverlapMad(previous, current, axis, direction * k);
        if (mad < verdict.Best) {
            verdict.Best = mad;
            verdict.BestShift = direction * k;
        }
    };
    // Every fourth step, then each step around the coarse winner.
    for (int k = search.First; k <= search.Last; k += 4)
        measure(k);
    if (verdict.BestShift != 0) {
        const int m = std::abs(verdict.BestShift);
        for (int k = std::max(search.First, m - 4); k <= std::min(search.Last, m + 4); ++k)
            measure(k);
    }
    for (int k : search.Noise)
        if (std::abs(direction * k - verdict.BestShift) > 8)
            verdict.Noise = std::min(verdict.Noise, FullOverlapMad(previous, current, axis, direction * k));
    Judge(previous, current, axis, maxMad, verdict);
    return Outcome(verdict, QStringLiteral("dir=") + QString::number(direction), QStringLiteral("DirectionHintSeam"),
                   QStringLiteral("DirectionHintUnreliable"));
}

} // namespace Ostrane::LongScroll
