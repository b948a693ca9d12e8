#include "longscroll/AxisGeometry.h"
#include "longscroll/stitching/ImageStitcher.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Ostrane::LongScroll {
namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// A step must leave this much overlap to be measured.
constexpr int MinOverlap = 128;

// The lumas FullOverlapMad samples, read once per frame: every along line
// at the cross positions 0, step, 2 step, ... below the cross length. The
// searches measure hundreds of shifts of the same pair.
class OverlapSamples
{
public:
    OverlapSamples(const QImage& image, ScrollAxis axis, int cross)
        : m_along(AxisGeometry::AlongLength(axis, image.size()))
        , m_step(cross / 80 >= 2 ? cross / 80 : 1)
        , m_columns((cross + m_step - 1) / m_step)
        , m_lumas(static_cast<size_t>(m_along) * static_cast<size_t>(m_columns))
    {
        const QImage pixels = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                                      image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_RGB32);
        const bool horizontal = axis == ScrollAxis::Horizontal;
        for (int k = 0; k < m_along; ++k)
            for (int i = 0; i < m_columns; ++i) {
                const int c = i * m_step;
                const uchar* pixel = horizontal ? pixels.constScanLine(c) + qsizetype(k) * 4
                                                : pixels.constScanLine(k) + qsizetype(c) * 4;
                m_lumas[static_cast<size_t>(k) * m_columns + i] =
                    static_cast<quint8>((pixel[0] * 114 + pixel[1] * 587 + pixel[2] * 299) / 1000);
            }
    }

    // FullOverlapMad of the pair at the shift, from the samples.
    static double Mad(const OverlapSamples& previous, const OverlapSamples& current, int shift)
    {
        const int length = previous.m_along;
        const int end = length + std::min(0, shift);
        const int start = std::max(0, shift);
        if (end - start < 32)
            return Infinity;
        const int alongStep = (end - start) / 180 >= 2 ? (end - start) / 180 : 1;
        const int columns = previous.m_columns;
        qint64 sum = 0;
        qint64 count = 0;
        for (int k = start; k < end; k += alongStep) {
            const quint8* p = previous.m_lumas.data() + static_cast<size_t>(k) * columns;
            const quint8* q = current.m_lumas.data() + static_cast<size_t>(k - shift) * columns;
            for (int i = 0; i < columns; ++i)
                sum += std::abs(int(p[i]) - int(q[i]));
            count += columns;
        }
        return count == 0 ? Infinity : static_cast<double>(sum) / static_cast<double>(count);
    }

private:
    int m_along;
    int m_step;
    int m_columns;
    std::vector<quint8> m_lumas;
};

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
    const int cross = AxisGeometry::CrossLength(axis, previous.size());
    const OverlapSamples a(previous, axis, cross);
    const OverlapSamples b(current, axis, cross);
    Verdict verdict;
    for (int k = search.First; k <= search.Last; ++k) {
        const double mad = OverlapSamples::Mad(a, b, sign * k);
        if (mad < verdict.Best) {
            verdict.Best = mad;
            verdict.BestShift = sign * k;
        }
        // A well-predicted step costs a few measurements only.
        if (verdict.Best <= 1.5)
            break;
    }
    for (int k : search.Noise)
        verdict.Noise = std::min(verdict.Noise, OverlapSamples::Mad(a, b, sign * k));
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

    const int cross = AxisGeometry::CrossLength(axis, previous.size());
    const OverlapSamples a(previous, axis, cross);
    const OverlapSamples b(current, axis, cross);
    Verdict verdict;
    const auto measure = [&](int k) {
        const double mad = OverlapSamples::Mad(a, b, direction * k);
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
            verdict.Noise = std::min(verdict.Noise, OverlapSamples::Mad(a, b, direction * k));
    Judge(previous, current, axis, maxMad, verdict);
    return Outcome(verdict, QStringLiteral("dir=") + QString::number(direction), QStringLiteral("DirectionHintSeam"),
                   QStringLiteral("DirectionHintUnreliable"));
}

} // namespace Ostrane::LongScroll
