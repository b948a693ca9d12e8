#include "longscroll/LongScrollLogText.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/PooledGray.h"
#include "longscroll/stitching/SideBySide.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ostrane::LongScroll {
namespace {

QString Flag(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// What a local (hinted) path tried, for the wide path's detail.
struct LocalTrial
{
    bool ConsensusHeld = false;
    double Ratio = 0.0;
    double BlockError = 999.0;
    bool SeamHeld = false;
    double SeamError = 999.0;
    double Overlap = 0.0;
};

// The gray-block search on half-size copies; one direction's state.
struct Side
{
    RowMatchResult Local;
    RowMatchResult Wide;
    int LocalStep = 0;
    int WideStep = 0;
};

class FullEstimator
{
public:
    FullEstimator(const QImage& previous, const QImage& current, QByteArray& a, QByteArray& b, int w, int h, int lead,
                  int trail, int staticLeading, int staticTrailing, bool reverse, bool forward, int maxDelta)
        : m_previous(previous)
        , m_current(current)
        , m_a(a)
        , m_b(b)
        , m_w(w)
        , m_h(h)
        , m_lead(lead)
        , m_trail(trail)
        , m_staticLeading(staticLeading)
        , m_staticTrailing(staticTrailing)
        , m_reverse(reverse)
        , m_forward(forward)
        , m_maxDelta(maxDelta)
    {
        const int k = h - lead - trail;
        m_reach = int(std::floor(0.85 * k));
        m_local = maxDelta < 1 ? 0 : std::clamp((maxDelta + 1) / 2, 1, std::max(1, m_reach));
        m_hinted = reverse || forward;
        m_searchLimit = m_hinted ? 36.0 : 20.0;
        m_validationLimit = m_hinted ? 36.0 : 18.0;
        m_minConfidence = m_hinted ? 0.3 : 0.18;
        m_bandRows = std::min(k, std::max(80, int(std::floor(0.3 * k))));
        m_down = std::max(lead, h - trail - m_bandRows);
    }

    int Run(const std::function<void(const QString&)>& log)
    {
        Side up;
        Side down;
        const bool searchUp = !(m_forward && !m_reverse);
        const bool searchDown = !(m_reverse && !m_forward);
        // Neither search reads what the other finds.
        if (searchUp && searchDown)
            RunSideBySide([&] { SearchDown(down); }, [&] { SearchUp(up); });
        else if (searchUp)
            SearchUp(up);
        else if (searchDown)
            SearchDown(down);
        if (m_reverse)
            return ValidateUp(up);
        if (m_forward)
            return ValidateDown(down);
        const QString detail = QStringLiteral("up=") + DecimalText(up.Wide.Error, 1) + QLatin1Char('/') +
                               DecimalText(up.Wide.Confidence, 2) + QStringLiteral(" down=") +
                               DecimalText(down.Wide.Error, 1) + QLatin1Char('/') +
                               DecimalText(down.Wide.Confidence, 2);
        if (up.WideStep > 0 && down.WideStep == 0)
            return ValidateUp(up);
        if (down.WideStep > 0 && up.WideStep == 0)
            return ValidateDown(down);
        if (up.WideStep == 0) {
            const bool repeated = (up.Wide.Found && up.Wide.Ambiguous) || (down.Wide.Found && down.Wide.Ambiguous);
            ImageStitcher::SetLast(repeated ? QStringLiteral("RepeatedTexture") : QStringLiteral("NoStableMatch"),
                                   detail);
            if (log)
                log(QStringLiteral("ImageStitcher: 灰度梯度分块匹配未找到可信位移，跳过当前帧。"));
            return 0;
        }
        const double ratioUp = up.Wide.Error / std::max(0.05, up.Wide.Confidence);
        const double ratioDown = down.Wide.Error / std::max(0.05, down.Wide.Confidence);
        if (std::abs(ratioUp - ratioDown) < 1.5) {
            ImageStitcher::SetLast(QStringLiteral("AmbiguousDirection"), detail);
            return 0;
        }
        return ratioUp < ratioDown ? ValidateUp(up) : ValidateDown(down);
    }

private:
    bool SearchTrusted(const RowMatchResult& match) const
    {
        return ImageStitcher::IsTrustedMatch(match, m_searchLimit, m_minConfidence);
    }
    bool ValidationTrusted(const RowMatchResult& match) const
    {
        return ImageStitcher::IsTrustedMatch(match, m_validationLimit, m_minConfidence);
    }
    RowMatchResult Match(int reference, int from, int to, bool ascending) const
    {
        return ImageStitcher::FastRowMatchCore(m_a, m_b, m_w, m_h, reference, m_bandRows, from, to, ascending);
    }

    void SearchUp(Side& up) const
    {
        const int wide = m_lead + m_reach + m_bandRows > m_h - m_trail ? m_h - m_trail - m_bandRows : m_lead + m_reach;
        const int limit = std::max(wide, m_lead);
        if (m_reverse && m_local > 0) {
            up.Local = Match(m_lead, m_lead, std::min(m_lead + m_local, limit), true);
            if (up.Local.Found && SearchTrusted(up.Local))
                up.LocalStep = 2 * (up.Local.Position - m_lead);
        }
        up.Wide = Match(m_lead, m_lead, limit, true);
        if (up.Wide.Found && SearchTrusted(up.Wide))
            up.WideStep = 2 * (up.Wide.Position - m_lead);
    }

    void SearchDown(Side& down) const
    {
        const int from = std::max(m_lead, m_down - m_reach);
        if (m_forward && m_local > 0) {
            down.Local = Match(m_down, std::max(from, m_down - m_local), m_down, false);
            if (down.Local.Found && SearchTrusted(down.Local))
                down.LocalStep = 2 * (m_down - down.Local.Position);
        }
        down.Wide = Match(m_down, from, m_down, false);
        if (down.Wide.Found && SearchTrusted(down.Wide))
            down.WideStep = 2 * (m_down - down.Wide.Position);
    }

    QString Blocks(double error, const LocalTrial& trial) const
    {
        return QStringLiteral("err=") + DecimalText(error, 1) + QStringLiteral(" blocks=") +
               DecimalText(trial.Ratio, 2) + QLatin1Char('/') + DecimalText(trial.BlockError, 1);
    }
    QString Seam(const LocalTrial& trial) const
    {
        return QStringLiteral(" seam=") + DecimalText(trial.SeamError, 1) + QLatin1Char('/') +
               DecimalText(trial.Overlap, 2);
    }

    // The hinted local paths; 0 when none of them accepts.
    int TryLocal(const RowMatchResult& match, int localStep, int reference, bool upward, LocalTrial& trial) const
    {
        const QString prefix = upward ? QStringLiteral("GrayBlock-Upward") : QStringLiteral("GrayBlock-Downward");
        if (localStep > 0 && ValidationTrusted(match)) {
            trial.ConsensusHeld = ImageStitcher::ValidateBlockConsensus(m_a, m_b, m_w, m_h, reference, match.Position,
                                                                        m_bandRows, trial.Ratio, trial.BlockError);
            if (trial.ConsensusHeld && trial.Ratio >= 0.8 && trial.BlockError <= 16.0 &&
                localStep >= std::max(24, int(std::nearbyint(0.6 * m_maxDelta)))) {
                ImageStitcher::MarkStitched(prefix + QStringLiteral("-LocalBlocks"), Blocks(match.Error, trial) +
                                                                                         QStringLiteral(" refined=") +
                                                                                         QString::number(localStep));
                return localStep;
            }
            int refined = 0;
            trial.SeamHeld = ImageStitcher::TryRefineFullResolutionSeam(
                m_previous, m_current, upward ? localStep : -localStep, m_staticLeading, m_staticTrailing, refined,
                trial.SeamError, trial.Overlap, 4);
            if (trial.SeamHeld && (trial.ConsensusHeld || (match.Confidence >= 0.45 && trial.SeamError <= 10.0))) {
                const int n = std::abs(refined);
                ImageStitcher::MarkStitched(prefix + QStringLiteral("-Local"),
                                            Blocks(match.Error, trial) + Seam(trial) + QStringLiteral(" refined=") +
                                                QString::number(n));
                return n;
            }
        }
        if (m_local > 0 && localStep == 0) {
            int refined = 0;
            double error = 0.0;
            double overlap = 0.0;
            if (ImageStitcher::TryRefineFullResolutionSeam(m_previous, m_current, upward ? 16 : -16, m_staticLeading,
                                                           m_staticTrailing, refined, error, overlap, 16) &&
                error <= 8.0) {
                const int n = std::abs(refined);
                if (n >= 1 && n <= 32) {
                    ImageStitcher::MarkStitched(prefix + QStringLiteral("-Micro"),
                                                QStringLiteral("seam=") + DecimalText(error, 1) + QLatin1Char('/') +
                                                    DecimalText(overlap, 2) + QStringLiteral(" refined=") +
                                                    QString::number(n));
                    return n;
                }
            }
        }
        return 0;
    }

    int TryBands(int localStep) const
    {
        if (m_local <= 0)
            return 0;
        const std::vector<LocalBandCandidate> candidates = ImageStitcher::FindLocalBandCandidates(
            m_a, m_b, m_w, m_h, m_lead, m_trail, m_local, false, m_validationLimit, m_minConfidence);
        for (const LocalBandCandidate& candidate : candidates) {
            if (localStep != 0 && candidate.Delta >= localStep - 4)
                continue;
            LocalTrial trial;
            trial.ConsensusHeld = ImageStitcher::ValidateBlockConsensus(m_a, m_b, m_w, m_h, candidate.ReferenceStart,
                                                                        candidate.Match.Position, candidate.BandRows,
                                                                        trial.Ratio, trial.BlockError);
            int refined = 0;
            if (!ImageStitcher::TryRefineFullResolutionSeam(m_previous, m_current, -candidate.Delta, m_staticLeading,
                                                            m_staticTrailing, refined, trial.SeamError, trial.Overlap,
                                                            4))
                continue;
            if (trial.ConsensusHeld || (candidate.Match.Confidence >= 0.45 && trial.SeamError <= 10.0)) {
                const int n = std::abs(refined);
                ImageStitcher::MarkStitched(QStringLiteral("GrayBlock-Downward-Bands"),
                                            Blocks(candidate.Match.Error, trial) + Seam(trial) +
                                                QStringLiteral(" refined=") + QString::number(n));
                return n;
            }
        }
        return 0;
    }

    // The wide match's checks; the step (signed unless hinted) or 0.
    int TryWide(const Side& side, int reference, bool upward, const QString& extra) const
    {
        const RowMatchResult& match = side.Wide;
        if (side.WideStep > 0 && ValidationTrusted(match)) {
            LocalTrial trial;
            if (!ImageStitcher::ValidateBlockConsensus(m_a, m_b, m_w, m_h, reference, match.Position, m_bandRows,
                                                       trial.Ratio, trial.BlockError)) {
                ImageStitcher::SetLast(QStringLiteral("BlockConsensusFailed"),
                                       QStringLiteral("in=") + DecimalText(trial.Ratio, 2) + QStringLiteral(" err=") +
                                           DecimalText(trial.BlockError, 1));
                return 0;
            }
            if (!ImageStitcher::ValidateFullOverlapSeam(m_a, m_b, m_w, m_h, match.Position - reference, m_lead, m_trail,
                                                        trial.SeamError, trial.Overlap)) {
                ImageStitcher::SetLast(QStringLiteral("SeamValidationFailed"),
                                       QStringLiteral("seam=") + DecimalText(trial.SeamError, 1) +
                                           QStringLiteral(" overlap=") + DecimalText(trial.Overlap, 2));
                return 0;
            }
            // Half-size rows only tell even steps; the full-size seam settles
            // an odd one (a step of 1 would otherwise read 2).
            int step = side.WideStep;
            int refined = 0;
            double error = 0.0;
            double overlap = 0.0;
            if (ImageStitcher::TryRefineFullResolutionSeam(m_previous, m_current, upward ? step : -step,
                                                           m_staticLeading, m_staticTrailing, refined, error, overlap,
                                                           1) &&
                refined != 0 && (refined > 0) == upward)
                step = std::abs(refined);
            ImageStitcher::MarkStitched(upward ? QStringLiteral("GrayBlock-Upward")
                                               : QStringLiteral("GrayBlock-Downward"),
                                        Blocks(match.Error, trial) + Seam(trial) + extra);
            return upward && !m_hinted ? -step : step;
        }
        if (match.Found)
            ImageStitcher::SetLast(
                match.Ambiguous ? QStringLiteral("RepeatedTexture") : QStringLiteral("LowConfidence"),
                QStringLiteral("err=") + DecimalText(match.Error, 1) + QStringLiteral(" conf=") +
                    DecimalText(match.Confidence, 2) + QStringLiteral(" sec=") + DecimalText(match.SecondError, 1));
        return 0;
    }

    bool LowTexture(int reference, const RowMatchResult& match) const
    {
        if (!ImageStitcher::IsLowVariance(m_a, m_w, m_h, reference, m_bandRows))
            return false;
        ImageStitcher::SetLast(QStringLiteral("LowTexture"), QStringLiteral("err=") + DecimalText(match.Error, 1) +
                                                                 QStringLiteral(" conf=") +
                                                                 DecimalText(match.Confidence, 2));
        return true;
    }

    int ValidateUp(const Side& up) const
    {
        if (LowTexture(m_lead, up.Wide))
            return 0;
        if (m_reverse) {
            LocalTrial trial;
            if (const int n = TryLocal(up.Local, up.LocalStep, m_lead, true, trial))
                return n;
        }
        return TryWide(up, m_lead, true, {});
    }

    int ValidateDown(const Side& down) const
    {
        if (LowTexture(m_down, down.Wide))
            return 0;
        LocalTrial trial;
        if (m_forward) {
            if (const int n = TryBands(down.LocalStep))
                return n;
            if (const int n = TryLocal(down.Local, down.LocalStep, m_down, false, trial))
                return n;
        }
        QString extra;
        if (down.Local.Found)
            extra = QStringLiteral(" local=") + QString::number(down.LocalStep) + QStringLiteral("px/") +
                    DecimalText(down.Local.Error, 1) + QLatin1Char('/') + DecimalText(down.Local.Confidence, 2) +
                    QStringLiteral(" block=") + Flag(trial.ConsensusHeld) + QLatin1Char(':') +
                    DecimalText(trial.Ratio, 2) + QLatin1Char('/') + DecimalText(trial.BlockError, 1) +
                    QStringLiteral(" seam=") + Flag(trial.SeamHeld) + QLatin1Char(':') +
                    DecimalText(trial.SeamError, 1) + QLatin1Char('/') + DecimalText(trial.Overlap, 2);
        return TryWide(down, m_down, false, extra);
    }

    const QImage& m_previous;
    const QImage& m_current;
    const QByteArray& m_a;
    const QByteArray& m_b;
    int m_w;
    int m_h;
    int m_lead;
    int m_trail;
    int m_staticLeading;
    int m_staticTrailing;
    bool m_reverse;
    bool m_forward;
    int m_maxDelta;
    int m_reach = 0;
    int m_local = 0;
    bool m_hinted = false;
    double m_searchLimit = 20.0;
    double m_validationLimit = 18.0;
    double m_minConfidence = 0.18;
    int m_bandRows = 0;
    int m_down = 0;
};

} // namespace

int ImageStitcher::EstimateScrollDeltaLegacy(const QImage& previous, const QImage& current,
                                             const std::function<void(const QString&)>& log, int& staticLeading,
                                             int& staticTrailing, bool reverse, bool forward, int maxDelta)
{
    staticLeading = 0;
    staticTrailing = 0;
    if (previous.isNull() || current.isNull()) {
        SetLast(QStringLiteral("InvalidFrame"), {});
        return 0;
    }
    if (const int step = EstimateScrollDeltaOpenCv(previous, current, ScrollAxis::Vertical, reverse, forward,
                                                   staticLeading, staticTrailing, 0, false))
        return step;
    const int width = std::min(previous.width(), current.width());
    const int height = std::min(previous.height(), current.height());
    if (width <= 0 || height <= 0) {
        SetLast(QStringLiteral("InvalidSize"), {});
        return 0;
    }
    const int w = (width + 1) / 2;
    const int h = (height + 1) / 2;
    PooledGray a(w * h);
    PooledGray b(w * h);
    if (!GrayFrameCache::FillArray(previous, a.Bytes(), w, h, 2, 2)) {
        SetLast(QStringLiteral("ExtractPrevFailed"), {});
        return 0;
    }
    if (!GrayFrameCache::FillArray(current, b.Bytes(), w, h, 2, 2)) {
        SetLast(QStringLiteral("ExtractCurFailed"), {});
        return 0;
    }
    int lead = 0;
    int trail = 0;
    DetectStaticBounds(a.Bytes(), b.Bytes(), w, h, lead, trail);
    lead = std::min(lead, h / 3);
    trail = std::min(trail, h / 3);
    if (lead + trail > h / 2) {
        lead = std::min(lead, h / 4);
        trail = std::min(trail, h / 4);
    }
    staticLeading = 2 * lead;
    staticTrailing = 2 * trail;
    if (h - lead - trail < 10) {
        SetLast(QStringLiteral("TooSmallEffectiveArea"), {});
        return 0;
    }
    FullEstimator estimator(previous, current, a.Bytes(), b.Bytes(), w, h, lead, trail, staticLeading, staticTrailing,
                            reverse, forward, maxDelta);
    return estimator.Run(log);
}

} // namespace Ostrane::LongScroll
