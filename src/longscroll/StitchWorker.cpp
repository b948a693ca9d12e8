#include "longscroll/StitchWorker.h"
#include "longscroll/LongScrollLogText.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollFrameComparer.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

const QString Accept = QStringLiteral("accept");
const QString Gap = QStringLiteral("gap");
const QString Reject = QStringLiteral("reject");

int Sign(int value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

std::optional<int> OptionalSign(int value)
{
    return value == 0 ? std::nullopt : std::optional<int>(Sign(value));
}

QString Invariant2(double value)
{
    return QLocale::c().toString(value, 'f', 2);
}

int Round(double value)
{
    return Core::SaturatingRoundToInt(value);
}

// Sums up, and keeps the larger, without a lock.
void RaiseTo(std::atomic<qint64>& target, qint64 value)
{
    qint64 current = target.load();
    while (value > current && !target.compare_exchange_weak(current, value)) {
    }
}

void RaiseTo(std::atomic<int>& target, int value)
{
    int current = target.load();
    while (value > current && !target.compare_exchange_weak(current, value)) {
    }
}

} // namespace

StitchWorker::StitchWorker(LegacyLongScrollSession& session)
    : m_session(session)
{}

StitchWorker::~StitchWorker()
{
    Join();
}

void StitchWorker::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void StitchWorker::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void StitchWorker::Run()
{
    LongScrollFrameQueue& queue = *m_session.m_queue;
    try {
        while (std::optional<CapturedFrame> frame = queue.Take())
            ProcessFrame(std::move(*frame));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("LegacyLongScrollSession.StitchWorker 异常"), exception);
    } catch (...) {
        AppLogger::Error(QStringLiteral("LegacyLongScrollSession.StitchWorker 异常"));
    }
    Finish();
}

void StitchWorker::Finish()
{
    m_pair = Pair{};
    m_previousMiddle = {};
    m_currentMiddle = {};
    if (m_previous) {
        if (m_session.m_pool)
            m_session.m_pool->Return(std::move(m_previous->Bitmap));
        m_previous.reset();
    }
    m_featureCache.Dispose();
}

void StitchWorker::ProcessFrame(CapturedFrame frame)
{
    LegacyLongScrollSession& session = m_session;
    const LongScrollClock& clock = session.m_environment.Clock;
    const qint64 taken = clock.Now();
    const qint64 waited = std::max<qint64>(taken - frame.Timestamp, 0);
    session.m_queueWaitTicks += waited;
    RaiseTo(session.m_queueWaitMaxTicks, waited);
    session.m_busy = 1;
    struct Done
    {
        LegacyLongScrollSession& Session;
        const LongScrollClock& Clock;
        qint64 Taken;
        ~Done()
        {
            ++Session.m_framesProcessed;
            Session.m_processTicks += Clock.Now() - Taken;
            Session.m_busy = 0;
        }
    } done{session, clock, taken};
    if (session.m_environment.FrameTaken)
        session.m_environment.FrameTaken(frame);
    Decide(frame);
}

void StitchWorker::Drop(CapturedFrame& frame)
{
    // The pair lets go first, so the pooled bitmap is not shared when the capture writes it.
    m_pair = Pair{};
    m_currentMiddle = {};
    m_session.ReturnToPool(std::move(frame.Bitmap));
    frame.Bitmap = QImage();
}

void StitchWorker::Adopt(CapturedFrame& frame)
{
    m_pair = Pair{};
    m_previousMiddle = std::exchange(m_currentMiddle, {});
    if (m_previous)
        m_session.ReturnToPool(std::move(m_previous->Bitmap));
    m_previous = std::move(frame);
    frame.Bitmap = QImage();
}

void StitchWorker::Decide(CapturedFrame& frame)
{
    LegacyLongScrollSession& session = m_session;
    const LongScrollOptions& options = session.m_options;
    const ScrollAxis axis = options.Axis;
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const LongScrollClock& clock = session.m_environment.Clock;

    if (session.m_manualOffsetActive.load() || !session.m_running.load() || session.m_maximumReached.load() ||
        session.CanvasLength() >= options.MaxAlongLengthPx()) {
        Drop(frame);
        return;
    }
    if (!m_previous) {
        if (session.StartCanvas(frame.Bitmap)) {
            Adopt(frame);
            session.UpdatePreview();
            session.PostCanvasChanged();
        } else {
            Drop(frame);
        }
        return;
    }
    if (session.m_rebase.exchange(0)) {
        m_failStreak = 0;
        Adopt(frame);
        return;
    }

    int fixedTop = 0;
    int fixedBottom = 0;
    {
        const std::lock_guard guard(session.m_canvasLock);
        fixedTop = session.m_fixedTopHeight;
        fixedBottom = session.m_fixedBottomHeight;
    }
    const bool fixedLayers = fixedTop > 0 || fixedBottom > 0;
    Pair& pair = m_pair;
    pair = Pair{m_previous->Bitmap, frame.Bitmap};
    if (fixedLayers) {
        Middle previousMiddle;
        const QImage previous = MiddleOf(m_previous->Bitmap, fixedTop, fixedBottom, m_previousMiddle, previousMiddle);
        const QImage current = MiddleOf(frame.Bitmap, fixedTop, fixedBottom, {}, m_currentMiddle);
        if (!previous.isNull() && !current.isNull()) {
            pair = Pair{previous, current};
        } else {
            pair = Pair{session.CropScrollableMiddle(m_previous->Bitmap, fixedTop, fixedBottom),
                        session.CropScrollableMiddle(frame.Bitmap, fixedTop, fixedBottom)};
        }
    }
    if (pair.Previous.isNull() || pair.Current.isNull()) {
        Drop(frame);
        return;
    }

    if (AreImagesIdentical(pair.Previous, pair.Current)) {
        const std::optional<QPoint> cursor =
            session.m_environment.CursorPosition ? session.m_environment.CursorPosition() : std::nullopt;
        if (!cursor || session.m_captureRect.contains(*cursor)) {
            if (++session.m_identicalFrames >= 12)
                session.m_endReached = true;
        } else {
            session.m_identicalFrames = 0;
        }
        Drop(frame);
        return;
    }

    if (session.m_autoScrollEnabled.load() &&
        LongScrollFrameComparer::StationaryWithLocalChanges(pair.Previous, pair.Current, horizontal)) {
        session.m_lastStationary = frame.Timestamp;
        ++session.m_stationaryCount;
        m_failStreak = 0;
        if (session.m_alignmentPending.exchange(0)) {
            session.m_alignmentPendingSince = 0;
            session.ClearRealignmentHint();
        }
        Drop(frame);
        return;
    }

    QString wheelSource;
    const int wheel = session.GetRecentWheelDirection(wheelSource);
    const int drag = horizontal ? session.GetRecentHorizontalScrollbarDragDirection() : 0;
    const bool hinted = wheel != 0 || drag != 0;
    std::optional<ScrollEstimate> feature;
    if (!hinted && !IsMotionScrollLike(pair.Previous, pair.Current)) {
        feature = EstimateFeatures(pair, frame.Timestamp, std::nullopt, fixedTop, fixedBottom);
        if (!feature->IsReliable) {
            ++session.m_gatedCount;
            Drop(frame);
            return;
        }
    }

    session.m_lastEstimate = clock.Now();
    // The auto-scroll's own direction helps sideways only.
    const int autoDirection =
        horizontal && session.m_autoScrollEnabled.load() ? (session.m_autoScrollDirection.load() < 0 ? -1 : 1) : 0;
    int direction = 0;
    QString source = QStringLiteral("None");
    if (wheel != 0) {
        direction = wheel;
        source = wheelSource;
    } else if (drag != 0) {
        direction = drag;
        source = QStringLiteral("ScrollbarDrag");
    } else if (autoDirection != 0) {
        direction = autoDirection;
        source = QStringLiteral("AutoScrollDirection");
    }
    if (direction == 0 && m_lastAcceptedDirection != 0) {
        direction = m_lastAcceptedDirection;
        source = QStringLiteral("LastAccepted");
    }
    if (direction != m_lastLoggedDirection || source != m_lastLoggedSource) {
        AppLogger::Info(QStringLiteral("LongScroll.DirectionHint: source=") + source + QStringLiteral(", direction=") +
                        (direction < 0 ? QStringLiteral("Leading")
                                       : (direction == 0 ? QStringLiteral("None") : QStringLiteral("Trailing"))) +
                        QStringLiteral(", wheel=") + QString::number(wheel) + QStringLiteral(", scrollbarDrag=") +
                        QString::number(drag) + QStringLiteral(", auto=") + QString::number(autoDirection) +
                        QStringLiteral(", accepted=") + QString::number(m_lastAcceptedDirection) +
                        QStringLiteral(", failStreak=") + QString::number(m_failStreak));
        m_lastLoggedDirection = direction;
        m_lastLoggedSource = source;
    }

    const int along = session.GetAlongLength(pair.Current);
    const int maxShift = std::clamp(along / 2, 160, 480);
    const std::optional<int> expected = OptionalSign(direction);
    const qint64 fastStart = clock.Now();
    const ScrollEstimate fast = ImageStitcher::EstimateFastPath(pair.Previous, pair.Current, axis, maxShift, expected);
    const qint64 fastTicks = clock.Now() - fastStart;

    ScrollEstimate estimate = fast;
    QString verdict;
    bool confirm = false;
    double margin = std::numeric_limits<double>::infinity();
    if (fast.IsReliable) {
        if (fast.Reason == u"FastPath1D" && TryReadFastPathMargin(fast.Diagnostics, margin) && margin < 0.18)
            confirm = true;
        ++session.m_fastCount;
        session.m_fastMs += fastTicks;
        verdict = Accept;
    } else {
        int bestShift = 0;
        int runnerUpShift = 0;
        const int wideShift = std::max(maxShift, std::min(along - 64, 480));
        const ScrollEstimate wide = ImageStitcher::EstimateWidePath(pair.Previous, pair.Current, axis, wideShift,
                                                                    expected, bestShift, runnerUpShift);
        estimate = wide;
        if (wide.IsReliable) {
            ++session.m_fastCount;
            session.m_fastMs += fastTicks;
            verdict = Accept;
        } else if (wide.Reason == u"WideAmbiguous") {
            verdict = Gap;
        } else if (++m_failStreak >= 3) {
            const qint64 fullStart = clock.Now();
            estimate = FullEstimate(pair, along);
            ++session.m_fallbackCount;
            session.m_fallbackMs += clock.Now() - fullStart;
            verdict = estimate.IsReliable ? Accept : Gap;
        } else {
            verdict = Reject;
        }
    }

    if (verdict != Accept) {
        if (m_blendedStep > 0 && m_lastAcceptedDirection != 0) {
            const ScrollEstimate hint = ImageStitcher::EstimateByDeltaHint(
                pair.Previous, pair.Current, axis, m_blendedStep * m_lastAcceptedDirection, 24, 18.0);
            if (hint.IsReliable) {
                estimate = hint;
                verdict = Accept;
            } else if (hint.Reason == u"HintUnreliable") {
                estimate = FullEstimate(pair, along);
                verdict = estimate.IsReliable ? Accept : Gap;
            }
        } else if (direction != 0) {
            const ScrollEstimate sided = EstimateByDirection(pair, direction, 0, 1);
            if (sided.IsReliable) {
                estimate = sided;
                verdict = Accept;
            }
        }
    }

    if (confirm) {
        const int step = fast.ViewportDeltaAlong;
        const int sign = Sign(step);
        const int magnitude = std::abs(step);
        const ScrollEstimate check = EstimateByDirection(
            pair, sign, std::min(along - 128, std::max(magnitude + 48, 96)), std::max(magnitude - 48, 1));
        const QString marginText = Invariant2(margin);
        if (check.IsReliable && Sign(check.ViewportDeltaAlong) == sign) {
            estimate = check;
            estimate.Diagnostics +=
                QStringLiteral(" fast=") + QString::number(step) + QStringLiteral(" margin=") + marginText;
            verdict = Accept;
            AppLogger::Info(QStringLiteral("LongScroll.FastPathIndependentConfirm: fast=") + QString::number(step) +
                            QStringLiteral(", confirmed=") + QString::number(check.ViewportDeltaAlong) +
                            QStringLiteral(", margin=") + marginText);
        } else {
            estimate = ScrollEstimate::Unreliable(
                QStringLiteral("FastPathConsensusReject"), 0, 0, fast.Score,
                QStringLiteral("fast=") + QString::number(step) + QStringLiteral(" margin=") + marginText +
                    QStringLiteral(" confirm=") + check.Reason + QLatin1Char(' ') + check.Diagnostics);
            verdict = Reject;
            AppLogger::Info(QStringLiteral("LongScroll.FastPathIndependentReject: fast=") + QString::number(step) +
                            QStringLiteral(", margin=") + marginText + QStringLiteral(", confirm=") + check.Reason +
                            QLatin1Char(' ') + check.Diagnostics);
        }
    }

    const int largeStep = std::max(Round(0.6 * along), 64);
    const bool featureNeeded = feature.has_value() || verdict != Accept ||
                               std::abs(estimate.ViewportDeltaAlong) >= largeStep || estimate.Reason == u"Wide2D" ||
                               estimate.Reason == u"HintSeam" || estimate.Reason == u"DirectionHintSeam";
    if (featureNeeded) {
        const ScrollEstimate features =
            feature ? *feature
                    : EstimateFeatures(pair, frame.Timestamp, hinted ? OptionalSign(direction) : std::nullopt, fixedTop,
                                       fixedBottom);
        if (features.IsReliable) {
            estimate = features;
            verdict = Accept;
        }
    }

    const int delta = estimate.IsReliable ? estimate.ViewportDeltaAlong : 0;
    const bool dirUp = delta < 0;
    const int size = std::abs(delta);
    int staticLeading = estimate.StaticLeading;
    int staticTrailing = estimate.StaticTrailing;
    // Lines that match because the content the step brought there looks the
    // same (blank rows between sparse marks) are no still band.
    const bool measured = staticLeading >= 8 || staticTrailing >= 8;
    if (!options.EnableFixedLayers && !fixedLayers && (!measured || size >= 8)) {
        int leading = 0;
        int trailing = 0;
        ImageStitcher::DetectStaticBoundsForPair(pair.Previous, pair.Current, axis, leading, trailing, delta);
        staticLeading = measured ? std::min(staticLeading, leading) : std::max(staticLeading, leading);
        staticTrailing = measured ? std::min(staticTrailing, trailing) : std::max(staticTrailing, trailing);
    }

    if (session.m_manualOffsetActive.load()) {
        Drop(frame);
        return;
    }
    if (!options.EnableFixedLayers && session.m_acceptedFrames.load() == 0 && !fixedLayers && size >= 1 && size <= 7) {
        m_failStreak = 0;
        Drop(frame);
        return;
    }

    AppLogger::Info(QStringLiteral("LongScroll.FixedLayerDiag: Enable=") + BoolText(options.EnableFixedLayers) +
                    QStringLiteral(", captured=") + QString::number(session.m_acceptedFrames.load()) +
                    QStringLiteral(", top=") + QString::number(fixedTop) + QStringLiteral(", bottom=") +
                    QString::number(fixedBottom) + QStringLiteral(", delta=") + QString::number(size) +
                    QStringLiteral(", staticTop=") + QString::number(staticLeading) +
                    QStringLiteral(", staticBottom=") + QString::number(staticTrailing) + QStringLiteral(", dirUp=") +
                    BoolText(dirUp) + QStringLiteral(", verdict=") + verdict + QStringLiteral(", estReason=") +
                    estimate.Reason + QStringLiteral(", estStatic=") + QString::number(estimate.StaticLeading) +
                    QLatin1Char('/') + QString::number(estimate.StaticTrailing));

    if (!options.EnableFixedLayers && !fixedLayers && size >= 8 && (staticLeading >= 8 || staticTrailing >= 8) &&
        session.TryPromoteInitialFixedLayers(staticLeading, staticTrailing)) {
        m_failStreak = 0;
        bool covered = false;
        const bool extended = session.TryCommitFrameAfterFixedLayerPromotion(frame.Bitmap, size, dirUp, covered);
        if (extended || covered) {
            session.ClearAlignmentState();
            session.MarkAutoScrollResponse();
            if (dirUp)
                session.UpdateTopBoundaryFixedLayer(frame.Bitmap);
            else
                session.UpdateBottomBoundaryFixedLayer(frame.Bitmap);
            m_lastAcceptedDirection = dirUp ? -1 : 1;
            m_blendedStep = BlendAcceptedDelta(m_blendedStep, size);
            session.m_identicalFrames = 0;
            if (extended)
                ++session.m_acceptedFrames;
            LogStitchDecision(extended ? QStringLiteral("promoted-accepted") : QStringLiteral("promoted-covered"), size,
                              dirUp, staticLeading, staticTrailing, extended, covered);
        }
        Adopt(frame);
        session.UpdatePreview();
        session.PostCanvasChanged();
        return;
    }

    if (verdict == Accept) {
        const int cap = std::max(Round((horizontal ? 0.65 : 0.6) * along), 64);
        if (size >= cap && estimate.Reason != u"FeatureTranslation") {
            AppLogger::Info(QStringLiteral("LongScroll.DeltaOverCap: axis=") + ScrollAxisName(axis) +
                            QStringLiteral(", delta=") + QString::number(size) + QStringLiteral(", cap=") +
                            QString::number(cap));
            verdict = Gap;
        } else if (size == 0 || size >= along) {
            verdict = Reject;
        }
    }

    LogStitchDecision(QStringLiteral("estimate"), size, dirUp, 0, 0, false, false);
    ReportTelemetryOnce(size);

    if (verdict == Accept) {
        const int stepDirection = dirUp ? -1 : 1;
        if (m_lastAcceptedDirection != 0 && m_lastAcceptedDirection != stepDirection) {
            m_lastAcceptedDirection = stepDirection;
            m_blendedStep = 0;
        }
        int position = 0;
        bool locked = false;
        {
            const std::lock_guard guard(session.m_canvasLock);
            position = session.m_viewportPosition;
            locked = session.m_crossStaticBandsLocked;
        }
        const int newPosition = dirUp ? position - size : position + size;
        if (horizontal && !locked)
            session.TryLockCrossStaticBands(m_previous->Bitmap, frame.Bitmap, size);
        bool covered = false;
        const bool extended = session.TryApplyFrameToCanvas(pair.Current, newPosition, dirUp, covered);
        if (extended || covered) {
            if (dirUp)
                session.UpdateTopBoundaryFixedLayer(frame.Bitmap);
            else
                session.UpdateBottomBoundaryFixedLayer(frame.Bitmap);
            session.ClearAlignmentState();
            session.MarkAutoScrollResponse();
            ++session.m_telemetryAccepted;
            LogStitchDecision(extended ? QStringLiteral("accepted") : QStringLiteral("covered"), size, dirUp, 0, 0,
                              extended, covered);
            if (size > 0) {
                m_lastAcceptedDirection = stepDirection;
                m_blendedStep = BlendAcceptedDelta(m_blendedStep, size);
            }
            m_failStreak = 0;
            session.m_identicalFrames = 0;
            session.UpdatePreview();
            if (covered && !extended)
                session.PushPreviewViewport();
            session.PostCanvasChanged();
            Adopt(frame);
            if (extended)
                ++session.m_acceptedFrames;
            return;
        }
        verdict = Reject;
    }

    if (verdict == Gap) {
        ++m_failStreak;
        session.SetAlignmentPending();
        AppLogger::Info(QStringLiteral("LongScroll.AlignmentRetry: axis=") + ScrollAxisName(axis) +
                        QStringLiteral(", reason=") + estimate.Reason + QStringLiteral(", detail=") +
                        estimate.Diagnostics);
        LogStitchDecision(QStringLiteral("retry"), size, dirUp, 0, 0, false, false);
    } else {
        session.SetAlignmentPending();
        LogStitchDecision(QStringLiteral("rejected"), size, dirUp, 0, 0, false, false);
        ++session.m_identicalFrames;
    }
    Drop(frame);
}

QImage StitchWorker::MiddleOf(const QImage& bitmap, int fixedTop, int fixedBottom, const Middle& held,
                              Middle& made) const
{
    if (!held.Image.isNull() && held.FrameKey == bitmap.cacheKey() && held.Top == fixedTop &&
        held.Bottom == fixedBottom)
        return held.Image;
    made =
        Middle{m_session.WrapScrollableMiddle(bitmap, fixedTop, fixedBottom), bitmap.cacheKey(), fixedTop, fixedBottom};
    return made.Image;
}

ScrollEstimate StitchWorker::EstimateFeatures(const Pair& pair, qint64 currentId, std::optional<int> direction,
                                              int fixedTop, int fixedBottom)
{
    const LongScrollClock& clock = m_session.m_environment.Clock;
    const qint64 start = clock.Now();
    const ScrollEstimate estimate =
        m_featureCache.Estimate(pair.Previous, pair.Current, m_session.m_options.Axis, direction,
                                m_previous ? m_previous->Timestamp : 0, currentId, fixedTop, fixedBottom);
    ++m_session.m_featureCalls;
    m_session.m_featureTicks += clock.Now() - start;
    return estimate;
}

ScrollEstimate StitchWorker::EstimateByDirection(const Pair& pair, int direction, int maxMagnitude,
                                                 int minMagnitude) const
{
    const auto& substitute = m_session.m_environment.EstimateByDirection;
    if (substitute)
        return substitute(pair.Previous, pair.Current, m_session.m_options.Axis, direction, 18.0, maxMagnitude,
                          minMagnitude);
    return ImageStitcher::EstimateByDirection(pair.Previous, pair.Current, m_session.m_options.Axis, direction, 18.0,
                                              maxMagnitude, minMagnitude);
}

ScrollEstimate StitchWorker::FullEstimate(const Pair& pair, int along) const
{
    const int maxDelta = std::clamp(Round(0.6 * along), 320, 480);
    if (m_session.m_environment.FullEstimate)
        return m_session.m_environment.FullEstimate(pair.Previous, pair.Current, m_session.m_options.Axis, maxDelta);
    return ImageStitcher::Estimate(pair.Previous, pair.Current, m_session.m_options.Axis, std::nullopt, maxDelta, {},
                                   0);
}

void StitchWorker::LogStitchDecision(const QString& stage, int delta, bool dirUp, int staticTop, int staticBottom,
                                     bool stitched, bool positionUpdated)
{
    const int n = ++m_session.m_decisionLogCounter;
    const bool routine = stage == u"estimate" || stage == u"accepted";
    if (routine && (delta < 1 || delta > 64) && n > 20 && n % 100 != 0 && delta < 300)
        return;
    int position = 0;
    int start = 0;
    int end = 0;
    int length = 0;
    {
        const std::lock_guard guard(m_session.m_canvasLock);
        position = m_session.m_viewportPosition;
        start = m_session.m_canvasStart;
        end = m_session.m_canvasEnd;
        length = m_session.m_canvasLength;
    }
    AppLogger::Info(QStringLiteral("LongScroll.StitchDecision stage=") + stage + QStringLiteral(", n=") +
                    QString::number(n) + QStringLiteral(", delta=") + QString::number(delta) +
                    QStringLiteral(", dir=") + (dirUp ? QStringLiteral("up") : QStringLiteral("down")) +
                    QStringLiteral(", static=") + QString::number(staticTop) + QLatin1Char('/') +
                    QString::number(staticBottom) + QStringLiteral(", stitched=") + BoolText(stitched) +
                    QStringLiteral(", positionUpdated=") + BoolText(positionUpdated) + QStringLiteral(", viewportY=") +
                    QString::number(position) + QStringLiteral(", canvas=") + QString::number(start) +
                    QStringLiteral("..") + QString::number(end) + QStringLiteral(", total=") + QString::number(length) +
                    QStringLiteral(", reason=") + ImageStitcher::GetLastDeltaSource() + QStringLiteral(", score=") +
                    ImageStitcher::GetLastDeltaScore());
}

void StitchWorker::ReportTelemetryOnce(int delta)
{
    LegacyLongScrollSession& session = m_session;
    const qint64 n = ++session.m_telemetryFrames;
    session.m_telemetryStepSum += std::max(delta, 0);
    RaiseTo(session.m_telemetryStepMax, delta);
    if (n % 20 != 0)
        return;
    const LongScrollClock& clock = session.m_environment.Clock;
    const qint64 now = clock.Now();
    if (session.m_telemetryWindowStart.load() == 0) {
        session.m_telemetryWindowStart = now;
        return;
    }
    const double frequency = static_cast<double>(clock.Frequency < 2 ? 1 : clock.Frequency);
    const double seconds = static_cast<double>(now - session.m_telemetryWindowStart.load()) / frequency;
    const double fps = seconds <= 0 ? 0.0 : 20.0 / seconds;
    const qint64 fastCount = session.m_fastCount.load();
    const qint64 fallbackCount = session.m_fallbackCount.load();
    const qint64 divisor = fastCount + fallbackCount < 2 ? 1 : fastCount + fallbackCount;
    const QLocale locale;
    const auto averageMs = [&](qint64 ticks, qint64 count) {
        return count == 0 ? QStringLiteral("-")
                          : locale.toString(static_cast<double>(ticks) * 1000.0 / frequency / count, 'f', 1);
    };
    AppLogger::Info(
        QStringLiteral("LongScroll.Telemetry: fps=") + locale.toString(fps, 'f', 1) + QStringLiteral(" accepted=") +
        QString::number(session.m_telemetryAccepted.load()) + QLatin1Char('/') + QString::number(n) +
        QStringLiteral(" fast1D=") + QString::number(fastCount) + QStringLiteral(" (") +
        QString::number(fastCount * 100 / divisor) + QStringLiteral("%) fastAvgMs=") +
        averageMs(session.m_fastMs.load(), fastCount) + QStringLiteral(" fallbackAvgMs=") +
        averageMs(session.m_fallbackMs.load(), fallbackCount) + QStringLiteral(" delta(avg/max)=") +
        locale.toString(static_cast<double>(session.m_telemetryStepSum.load()) / std::max<qint64>(n, 1), 'f', 0) +
        QLatin1Char('/') + QString::number(session.m_telemetryStepMax.load()) + QStringLiteral(" gated=") +
        QString::number(session.m_gatedCount.load()));
    session.m_telemetryWindowStart = now;
    session.m_telemetryFrames = 0;
    session.m_telemetryAccepted = 0;
    session.m_fastCount = 0;
    session.m_fastMs = 0;
    session.m_fallbackCount = 0;
    session.m_fallbackMs = 0;
    session.m_telemetryStepSum = 0;
    session.m_gatedCount = 0;
    session.m_telemetryStepMax = 0;
}

int StitchWorker::BlendAcceptedDelta(int previous, int delta)
{
    if (previous <= 0)
        return std::max(delta, 1);
    const int blended = Round(0.5 * delta + 0.5 * previous);
    return std::max(blended, std::max(Core::SaturatingTruncateToInt(0.6 * previous), 1));
}

bool StitchWorker::TryReadFastPathMargin(const QString& diagnostics, double& margin)
{
    margin = std::numeric_limits<double>::infinity();
    if (!diagnostics.startsWith(u"margin="))
        return false;
    QLocale invariant = QLocale::c();
    invariant.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = invariant.toDouble(QStringView(diagnostics).mid(7).trimmed(), &ok);
    if (!ok)
        return false;
    margin = value;
    return true;
}

bool StitchWorker::IsMotionScrollLike(const QImage& previous, const QImage& current)
{
    if (previous.size() != current.size() || previous.width() <= 7 || previous.height() <= 7)
        return true;
    try {
        const QImage a = previous.format() == QImage::Format_RGB32 || previous.format() == QImage::Format_ARGB32
                             ? previous
                             : previous.convertToFormat(QImage::Format_RGB32);
        const QImage b = current.format() == QImage::Format_RGB32 || current.format() == QImage::Format_ARGB32
                             ? current
                             : current.convertToFormat(QImage::Format_RGB32);
        const int rowStep = std::max(a.height() / 64, 1);
        const int columnStep = std::max(a.width() / 32, 1);
        int rows = 0;
        int moving = 0;
        for (int y = 0; y < a.height(); y += rowStep) {
            const uchar* rowA = a.constScanLine(y);
            const uchar* rowB = b.constScanLine(y);
            int sampled = 0;
            int changed = 0;
            for (int x = 0; x < a.width(); x += columnStep) {
                ++sampled;
                changed += std::abs(int(rowA[qsizetype(x) * 4 + 1]) - int(rowB[qsizetype(x) * 4 + 1])) > 12 ? 1 : 0;
            }
            ++rows;
            moving += changed * 4 >= sampled ? 1 : 0;
        }
        return rows > 0 && moving * 10 >= rows * 3;
    } catch (...) {
        return true;
    }
}

bool StitchWorker::AreImagesIdentical(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return false;
    try {
        const auto bits32 = [](const QImage& image) {
            return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                           image.format() == QImage::Format_ARGB32_Premultiplied
                       ? image
                       : image.convertToFormat(QImage::Format_ARGB32);
        };
        const QImage x = bits32(a);
        const QImage y = bits32(b);
        return LongScrollFrameComparer::EqualRows(x.constBits(), x.bytesPerLine(), y.constBits(), y.bytesPerLine(),
                                                  x.width(), x.height());
    } catch (...) {
        return false;
    }
}

} // namespace Ostrane::LongScroll
