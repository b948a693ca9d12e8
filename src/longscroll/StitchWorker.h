#pragma once

#include "longscroll/LongScrollFrameQueue.h"
#include "longscroll/stitching/ImageStitcher.h"

#include <QImage>
#include <QString>

#include <limits>
#include <optional>
#include <thread>

namespace Ostrane::LongScroll {

class LegacyLongScrollSession;

// Takes the queued frames on a thread of its own and decides for each, in a
// fixed order of estimators, how far the page moved since the last accepted
// frame; an accepted step extends the canvas, anything else drops the frame.
// Every decision is logged.
class StitchWorker
{
public:
    explicit StitchWorker(LegacyLongScrollSession& session);
    ~StitchWorker();
    StitchWorker(const StitchWorker&) = delete;
    StitchWorker& operator=(const StitchWorker&) = delete;

    void Start();
    // Waits until the queue is closed or cancelled and the thread has ended.
    void Join();
    bool IsRunning() const { return m_thread.joinable(); }

    // One frame, on the calling thread (the thread body calls it per frame).
    void ProcessFrame(CapturedFrame frame);
    // The last previous frame back to the pool and the feature cache let go.
    void Finish();

    int BlendedStep() const { return m_blendedStep; }
    int FailStreak() const { return m_failStreak; }

    static int BlendAcceptedDelta(int previous, int delta);
    // The number after "margin=", read with a point whatever the locale.
    static bool TryReadFastPathMargin(const QString& diagnostics, double& margin);
    static bool IsMotionScrollLike(const QImage& previous, const QImage& current);
    static bool AreImagesIdentical(const QImage& a, const QImage& b);

private:
    struct Pair
    {
        QImage Previous;
        QImage Current;
    };

    void Run();
    void Decide(CapturedFrame& frame);
    void Drop(CapturedFrame& frame);
    void Adopt(CapturedFrame& frame);
    ScrollEstimate EstimateFeatures(const Pair& pair, qint64 currentId, std::optional<int> direction, int fixedTop,
                                    int fixedBottom);
    ScrollEstimate EstimateByDirection(const Pair& pair, int direction, int maxMagnitude, int minMagnitude) const;
    ScrollEstimate FullEstimate(const Pair& pair, int along) const;
    void LogStitchDecision(const QString& stage, int delta, bool dirUp, int staticTop, int staticBottom, bool stitched,
                           bool positionUpdated);
    void ReportTelemetryOnce(int delta);

    LegacyLongScrollSession& m_session;
    std::thread m_thread;

    // The scrollable middle of a frame under fixed layers, wrapped in place.
    struct Middle
    {
        QImage Image;
        qint64 FrameKey = 0;
        int Top = 0;
        int Bottom = 0;
    };
    QImage MiddleOf(const QImage& bitmap, int fixedTop, int fixedBottom, const Middle& held, Middle& made) const;

    std::optional<CapturedFrame> m_previous;
    // The images compared for the frame in hand.
    Pair m_pair;
    // The previous frame's middle, kept so that the gray forms made of it as
    // the current frame are found again, and the frame in hand's.
    Middle m_previousMiddle;
    Middle m_currentMiddle;
    int m_failStreak = 0;
    int m_lastAcceptedDirection = 0;
    int m_blendedStep = 0;
    int m_lastLoggedDirection = std::numeric_limits<int>::min();
    QString m_lastLoggedSource;
    ImageStitcher::FeatureTranslationCache m_featureCache;
};

} // namespace Ostrane::LongScroll
