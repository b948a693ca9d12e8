// The stitch worker without the screen: crops of generated pages at known
// steps go through the real worker, estimators and composer.
#include "longscroll/StitchWorker.h"

#include "longscroll/AxisGeometry.h"
#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollBitmapPool.h"
#include "platform/gestures/MouseHookEvent.h"
#include "support/TestSupport.h"

#include "StitchingSupport.h"
#include "tools/ScrollPage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Ostrane::LongScroll;
using namespace Tamrix::Test::Stitching;
using Tamrix::Test::LogWatch;

namespace {

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const quint32*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const quint32*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if ((p[col] ^ q[col]) & 0x00FFFFFFu)
                return false;
    }
    return true;
}

QImage CodedPage(ScrollAxis axis, int cross, int length)
{
    Tamrix::Test::ScrollPage::PageOptions options;
    options.Horizontal = axis == ScrollAxis::Horizontal;
    options.Size = options.Horizontal ? QSize(length, cross) : QSize(cross, length);
    return Tamrix::Test::ScrollPage::Generate(options);
}

// A run fed by hand: frames stamped by a clock the test moves.
class Replay
{
public:
    Replay(ScrollAxis axis, int along, int cross, LegacyLongScrollSession::Environment environment = {})
        : m_axis(axis)
        , m_along(along)
    {
        environment.Clock.Now = [this] { return m_now.load(); };
        environment.Clock.Frequency = 1'000'000'000;
        environment.Clock.Sleep = [](int) {};
        if (!environment.CursorPosition)
            environment.CursorPosition = [this] { return m_cursor; };
        Session = StitchingSession(axis, AxisGeometry::ToPhysicalSize(axis, along, cross), std::move(environment));
    }

    // The frame of the page at this leading line, 1/60 s after the last.
    void Feed(const QImage& page, int at) { Feed(Crop(page, m_axis, at, m_along)); }
    // A wheel notch over the middle of the region, the way the page goes
    // (1: on, -1: back).
    void Wheel(int direction)
    {
        using Ostrane::Platform::MouseHookEvent;
        const bool horizontal = m_axis == ScrollAxis::Horizontal;
        MouseHookEvent wheel;
        wheel.Message = horizontal ? MouseHookEvent::WmMouseHWheel : MouseHookEvent::WmMouseWheel;
        wheel.Point = QPoint(5, 5);
        const int notch = (direction > 0) == horizontal ? 120 : -120;
        wheel.MouseData = quint32(quint16(notch)) << 16;
        Session->HookMouseProc(wheel);
    }
    void Feed(const QImage& frame)
    {
        m_now += 16'666'667;
        Fed.insert(frame.cacheKey());
        Session->StitchFrame(CapturedFrame{frame, m_now.load()});
    }

    std::unique_ptr<LegacyLongScrollSession> Session;
    QSet<qint64> Fed;
    std::optional<QPoint> m_cursor = QPoint(5, 5);

private:
    ScrollAxis m_axis;
    int m_along;
    std::atomic<qint64> m_now{1'000'000'000};
};

// A page whose line means repeat every 10 lines, with a little noise on
// top: the profile's peaks 10 lines beside the true one come within 0.18.
QImage NearlyPeriodicPage(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y) {
        const int gray = 40 + 16 * (y % 10) + random.bounded(70);
        std::fill_n(reinterpret_cast<QRgb*>(page.scanLine(y)), width, qRgb(gray, gray, gray));
    }
    return page;
}

} // namespace

class tst_StitchWorker : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void blendAcceptedDelta_data()
    {
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("expected");
        QTest::newRow("first") << 0 << 60 << 60;
        QTest::newRow("first of nothing") << 0 << 0 << 1;
        QTest::newRow("mean") << 100 << 60 << 80;
        QTest::newRow("half to even") << 3 << 4 << 4;
        QTest::newRow("half to even, down") << 5 << 0 << 3;
        QTest::newRow("floor of 0.6") << 100 << 0 << 60;
    }
    void blendAcceptedDelta()
    {
        QFETCH(int, previous);
        QFETCH(int, delta);
        QFETCH(int, expected);
        QCOMPARE(StitchWorker::BlendAcceptedDelta(previous, delta), expected);
    }

    void readsTheMarginWithAPoint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("margin");
        QTest::newRow("plain") << "margin=0.15" << true << 0.15;
        QTest::newRow("blanks, sign, exponent") << "margin= -1.5e-1 " << true << -0.15;
        QTest::newRow("comma") << "margin=0,15" << false << 0.0;
        QTest::newRow("other key") << "mad=0.15" << false << 0.0;
        QTest::newRow("leading blank") << " margin=0.15" << false << 0.0;
        QTest::newRow("absent") << QString() << false << 0.0;
    }
    void readsTheMarginWithAPoint()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, margin);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        double read = 0;
        QCOMPARE(StitchWorker::TryReadFastPathMargin(text, read), ok);
        if (ok)
            QCOMPARE(read, margin);
        else
            QVERIFY(std::isinf(read));
    }

    // Every row of the page once, whatever the steps.
    void replayGivesThePage_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("along");
        QTest::addColumn<int>("cross");
        QTest::addColumn<QList<int>>("offsets");

        QList<int> even{0};
        for (int i = 0; i < 30; ++i)
            even.append(even.last() + 60);
        QList<int> random{0};
        QRandomGenerator generator(2026);
        for (int i = 0; i < 40; ++i)
            random.append(random.last() + 1 + generator.bounded(400));
        QList<int> reversal{0};
        for (int step : {60, 60, 60, 60, 60, 60, -60, -60, -60, -60, 60, 60, 60, 60, 60, 60, 60, 60})
            reversal.append(reversal.last() + step);
        const int v = int(ScrollAxis::Vertical);
        const int h = int(ScrollAxis::Horizontal);
        QTest::newRow("down 60") << v << 900 << 480 << even;
        QTest::newRow("down 1..400") << v << 900 << 480 << random;
        QTest::newRow("down, up, down") << v << 900 << 480 << reversal;
        QTest::newRow("right 60") << h << 1000 << 240 << even;
        QTest::newRow("right 1..400") << h << 1000 << 240 << random;
        QTest::newRow("right, left, right") << h << 1000 << 240 << reversal;
    }
    void replayGivesThePage()
    {
        QFETCH(int, axis);
        QFETCH(int, along);
        QFETCH(int, cross);
        QFETCH(QList<int>, offsets);
        const ScrollAxis scroll = ScrollAxis(axis);
        const int last = *std::max_element(offsets.begin(), offsets.end());
        const QImage page = CodedPage(scroll, cross, last + along);
        const LogWatch log;
        Replay replay(scroll, along, cross);
        for (int at : offsets)
            replay.Feed(page, at);
        replay.Session->EndStitching();
        const QImage stitched = replay.Session->ComposeCanvas();
        if (!SamePixels(stitched, page)) {
            for (const QString& line : log.Messages())
                if (!line.contains(u"FixedLayerDiag"))
                    qInfo().noquote() << line;
        }
        QVERIFY2(SamePixels(stitched, page),
                 qPrintable(QStringLiteral("%1x%2").arg(stitched.width()).arg(stitched.height())));
        // Each frame left once: back to the pool (at most 8 kept), or as the last previous frame.
        LongScrollBitmapPool& pool = *replay.Session->BitmapPool();
        QCOMPARE(pool.Count(), std::min(int(offsets.size()) - 1, 8) + 1);
        QSet<qint64> pooled;
        while (std::optional<QImage> bitmap = pool.TryTake())
            pooled.insert(bitmap->cacheKey());
        QCOMPARE(pooled.size(), std::min(int(offsets.size()) - 1, 8) + 1);
        QVERIFY(replay.Fed.contains(pooled));
    }

    // Long replays over a page with a sticky header and footer and a spinner:
    // the still bands are promoted once and the full estimate places the
    // frames the cheap paths cannot.
    void replayOfAStickyPageGivesThePage()
    {
        using Tamrix::Test::ScrollPage::PageKind;
        using Tamrix::Test::ScrollPage::PageScene;
        const int along = 900;
        const int cross = 320;
        QList<int> offsets{0};
        for (int i = 0; i < 300; ++i)
            offsets.append(offsets.last() + 60);
        for (int i = 0; i < 20; ++i)
            offsets.append(offsets.last() - 60);
        for (int i = 0; i < 20; ++i)
            offsets.append(offsets.last() + 60);
        QRandomGenerator generator(108);
        while (offsets.size() < 600)
            offsets.append(offsets.last() + 1 + int(generator.bounded(400)));
        const int last = *std::max_element(offsets.begin(), offsets.end());
        const PageScene scene(PageKind::StickyHeaderFooter, false, QSize(cross, along), last + along);
        const QRect spinner(cross / 2 - 12, along / 2 - 12, 24, 24);
        const LogWatch log;
        Replay replay(ScrollAxis::Vertical, along, cross);
        bool promoted = false;
        for (int i = 0; i < offsets.size(); ++i) {
            QImage frame = scene.Frame(offsets[i], i);
            const QColor colour = QColor::fromHsv((i * 47) % 360, 255, 220);
            for (int y = spinner.top(); y <= spinner.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(frame.scanLine(y)) + spinner.left(), spinner.width(), colour.rgb());
            replay.Feed(frame);
            // The log keeps only its newest lines.
            if (i == 10)
                promoted = log.Contains({}, QStringLiteral("LongScroll.FixedLayerPromoted"));
        }
        replay.Session->EndStitching();
        QImage stitched = replay.Session->ComposeCanvas();
        QImage truth = scene.Content().copy(0, 0, cross, last + along).convertToFormat(QImage::Format_RGB32);
        const QImage top = scene.Frame(0, 0);
        const QImage bottom = scene.Frame(last, 0);
        for (int y = 0; y < PageScene::HeaderLength; ++y)
            std::memcpy(truth.scanLine(y), top.constScanLine(y), size_t(truth.bytesPerLine()));
        for (int y = 0; y < PageScene::FooterLength; ++y)
            std::memcpy(truth.scanLine(truth.height() - 1 - y), bottom.constScanLine(along - 1 - y),
                        size_t(truth.bytesPerLine()));
        QCOMPARE(stitched.size(), truth.size());
        stitched = stitched.convertToFormat(QImage::Format_RGB32);
        // The spinner's columns are left out: it turns between frames.
        for (QImage* image : {&stitched, &truth})
            for (int y = 0; y < image->height(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(image->scanLine(y)) + spinner.left(), spinner.width(), 0U);
        QVERIFY(promoted);
        QVERIFY(SamePixels(stitched, truth));
    }

    // A page whose only texture is marks far apart: most rows are plain,
    // and rows that stay plain between frames are no still band.
    void replayOfASparsePageGivesThePage_data()
    {
        QTest::addColumn<bool>("wheel");
        QTest::addColumn<QList<int>>("offsets");
        // Steps of 1..400 down, ten of 60 back up and on down.
        const auto reversal = [](quint32 seed, int down, int frames) {
            QRandomGenerator generator(seed);
            QList<int> offsets{0};
            while (offsets.size() < down)
                offsets.append(offsets.last() + 1 + int(generator.bounded(400)));
            for (int i = 0; i < 10; ++i)
                offsets.append(offsets.last() - 60);
            while (offsets.size() < frames)
                offsets.append(offsets.last() + 1 + int(generator.bounded(400)));
            return offsets;
        };
        QList<int> down{0};
        QRandomGenerator steps(3);
        while (down.size() < 60)
            down.append(down.last() + 8 + int(steps.bounded(193)));
        QTest::newRow("down 8..200") << false << down;
        QTest::newRow("wheel, down, up, down") << true << reversal(6, 45, 100);
        // The last step adds 52 lines whose few marks the coarse duplicate
        // grid does not see.
        QTest::newRow("wheel, down, up, down to a short step") << true << reversal(6, 30, 60);
    }
    void replayOfASparsePageGivesThePage()
    {
        QFETCH(bool, wheel);
        QFETCH(QList<int>, offsets);
        const int along = 1080;
        const int cross = 1920;
        const int last = *std::max_element(offsets.begin(), offsets.end());
        const QImage page = Tamrix::Test::ScrollPage::GenerateSparse(QSize(cross, last + along));
        const LogWatch log;
        Replay replay(ScrollAxis::Vertical, along, cross);
        for (int i = 0; i < offsets.size(); ++i) {
            if (wheel && i > 0)
                replay.Wheel(offsets[i] > offsets[i - 1] ? 1 : -1);
            replay.Feed(page, offsets[i]);
        }
        replay.Session->EndStitching();
        QVERIFY(!log.Contains({}, QStringLiteral("LongScroll.FixedLayerPromoted")));
        const LegacyLongScrollSession::FixedLayerState layers = replay.Session->FixedLayers();
        QCOMPARE(layers.TopHeight, 0);
        QCOMPARE(layers.BottomHeight, 0);
        QVERIFY(SamePixels(replay.Session->ComposeCanvas(), page));
    }

    // A frame lost between two others leaves a step of twice the usual,
    // past the profile paths' reach of 480 lines: the run goes on from it.
    void aMissedFrameDoesNotLoseTheRun_data()
    {
        using Tamrix::Test::ScrollPage::PageKind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("step");
        QTest::newRow("plain, 600 after 300s") << int(PageKind::Plain) << 300;
        QTest::newRow("sticky, 640 after 320s") << int(PageKind::StickyHeaderFooter) << 320;
        QTest::newRow("sidebar, 500 after 250s") << int(PageKind::FixedSidebar) << 250;
        QTest::newRow("flat lines, 600 after 300s") << int(PageKind::FlatAreas) << 300;
        QTest::newRow("spinner, 640 after 320s") << int(PageKind::Spinner) << 320;
    }
    void aMissedFrameDoesNotLoseTheRun()
    {
        using Tamrix::Test::ScrollPage::PageKind;
        using Tamrix::Test::ScrollPage::PageScene;
        QFETCH(int, kind);
        QFETCH(int, step);
        QList<int> offsets{0};
        for (int i = 0; i < 7; ++i)
            offsets.append(offsets.last() + (i == 3 ? 2 * step : step));
        const int along = 1080;
        const PageScene scene(PageKind(kind), false, QSize(480, along), offsets.last() + along);
        Replay replay(ScrollAxis::Vertical, along, 480);
        for (int i = 0; i < offsets.size(); ++i)
            replay.Feed(scene.Frame(offsets[i], i));
        QCOMPARE(replay.Session->ViewportPosition(), offsets.last());
        QCOMPARE(replay.Session->AcceptedFrames(), offsets.size() - 1);
    }

    void decisionsAreLogged()
    {
        const QImage page = CodedPage(ScrollAxis::Vertical, 480, 900 + 60);
        const LogWatch log;
        Replay replay(ScrollAxis::Vertical, 900, 480);
        replay.Feed(page, 0);
        replay.Feed(page, 60);
        const QStringList lines = log.Messages(QStringLiteral("INFO"));
        QVERIFY(lines.contains(QStringLiteral("LongScroll.DirectionHint: source=None, direction=None, wheel=0, "
                                              "scrollbarDrag=0, auto=0, accepted=0, failStreak=0")));
        QVERIFY(lines.contains(QStringLiteral("LongScroll.FixedLayerDiag: Enable=False, captured=0, top=0, bottom=0, "
                                              "delta=60, staticTop=0, staticBottom=0, dirUp=False, verdict=accept, "
                                              "estReason=FastPath1D, estStatic=0/0")));
        static const QRegularExpression estimate(
            QStringLiteral("^LongScroll\\.StitchDecision stage=estimate, n=\\d+, delta=60, dir=down, static=0/0, "
                           "stitched=False, positionUpdated=False, viewportY=0, canvas=0\\.\\.900, total=900, "
                           "reason=FastPath1D, score=margin=\\d\\.\\d\\d$"));
        static const QRegularExpression accepted(
            QStringLiteral("^LongScroll\\.StitchDecision stage=accepted, n=\\d+, delta=60, dir=down, static=0/0, "
                           "stitched=True, positionUpdated=False, viewportY=60, canvas=0\\.\\.960, total=960, "
                           "reason=FastPath1D, score=margin="));
        QVERIFY(!lines.filter(estimate).isEmpty());
        QVERIFY(!lines.filter(accepted).isEmpty());
        QCOMPARE(replay.Session->AcceptedFrames(), 1);
    }

    // Routine lines: the first 20, every 100th, steps of 1..64 and of 300 or more.
    void routineLinesAreThinned()
    {
        const QImage page = CodedPage(ScrollAxis::Vertical, 480, 900 + 40 * 100);
        const LogWatch log;
        Replay replay(ScrollAxis::Vertical, 900, 480);
        for (int i = 0; i <= 40; ++i)
            replay.Feed(page, i * 100);
        const QStringList decisions = log.Messages(QStringLiteral("INFO")).filter(QStringLiteral("StitchDecision"));
        // Two lines a frame: n runs to 80, and only 1..20 are kept.
        QCOMPARE(decisions.size(), 20);
        QVERIFY(decisions.last().contains(QStringLiteral(", n=20,")));
    }

    void telemetryFollowsTheLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QImage page = CodedPage(ScrollAxis::Vertical, 480, 900 + 41 * 30);
        const LogWatch log;
        Replay replay(ScrollAxis::Vertical, 900, 480);
        for (int i = 0; i <= 41; ++i)
            replay.Feed(page, i * 30);
        static const QRegularExpression telemetry(QStringLiteral(
            "^LongScroll\\.Telemetry: fps=\\d+,\\d accepted=\\d+/40 fast1D=\\d+ \\(\\d+%\\) fastAvgMs=\\d+,\\d "
            "fallbackAvgMs=- delta\\(avg/max\\)=30/30 gated=0$"));
        const QStringList lines = log.Messages(QStringLiteral("INFO")).filter(QStringLiteral("LongScroll.Telemetry"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(telemetry.match(lines.first()).hasMatch(), qPrintable(lines.first()));
    }

    void aLowMarginNeedsTheDirectionCheck_data()
    {
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same sign") << 22 << true;
        QTest::newRow("opposite sign") << -22 << false;
    }
    void aLowMarginNeedsTheDirectionCheck()
    {
        QFETCH(int, checked);
        QFETCH(bool, accepted);
        const QImage page = NearlyPeriodicPage(200, 600 + 20);
        const QImage previous = page.copy(0, 0, 200, 600);
        const QImage current = page.copy(0, 20, 200, 600);
        const ScrollEstimate fast = ImageStitcher::EstimateFastPath(previous, current, ScrollAxis::Vertical, 300, {});
        double margin = 0;
        QVERIFY2(fast.Reason == u"FastPath1D" && fast.ViewportDeltaAlong == 20 &&
                     StitchWorker::TryReadFastPathMargin(fast.Diagnostics, margin) && margin >= 0.12 && margin < 0.18,
                 qPrintable(fast.ToString()));

        LegacyLongScrollSession::Environment environment;
        environment.EstimateByDirection = [checked](const QImage&, const QImage&, ScrollAxis, int, double, int, int) {
            return ScrollEstimate::Accepted(checked, QStringLiteral("DirectionHint1D"), 0.9, QStringLiteral("k=1"));
        };
        const LogWatch log;
        Replay replay(ScrollAxis::Vertical, 600, 200, std::move(environment));
        replay.Feed(previous);
        replay.Feed(current);
        const QString marginText = QLocale::c().toString(margin, 'f', 2);
        if (accepted) {
            QCOMPARE(replay.Session->CanvasLength(), 622);
            QVERIFY(
                log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.FastPathIndependentConfirm: fast=20, "
                                                                    "confirmed=22, margin=") +
                                                         marginText));
        } else {
            QCOMPARE(replay.Session->CanvasLength(), 600);
            QVERIFY(
                log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.FastPathIndependentReject: fast=20, "
                                                                    "margin=") +
                                                         marginText + QStringLiteral(", confirm=DirectionHint1D k=1")));
            QVERIFY(log.Contains(QStringLiteral("INFO"),
                                 QStringLiteral("LongScroll.FixedLayerDiag: Enable=False, captured=0, top=0, bottom=0, "
                                                "delta=0, staticTop=0, staticBottom=0, dirUp=False, verdict=reject, "
                                                "estReason=FastPathConsensusReject")));
        }
    }

    void unalignedFramesReachTheFullEstimateThird()
    {
        const LogWatch log;
        Replay replay(ScrollAxis::Vertical, 600, 240);
        for (quint32 seed = 1; seed <= 4; ++seed)
            replay.Feed(RandomLinesPage(ScrollAxis::Vertical, 240, 600, seed));
        QStringList stages;
        static const QRegularExpression stage(QStringLiteral("^LongScroll\\.StitchDecision stage=(\\w+),"));
        for (const QString& line : log.Messages(QStringLiteral("INFO")))
            if (const auto match = stage.match(line); match.hasMatch() && match.captured(1) != u"estimate")
                stages.append(match.captured(1));
        QCOMPARE(stages,
                 QStringList({QStringLiteral("rejected"), QStringLiteral("rejected"), QStringLiteral("retry")}));
        QVERIFY(
            log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.AlignmentRetry: axis=Vertical, reason=")));
        QCOMPARE(replay.Session->IdenticalFrames(), 2);
        QCOMPARE(replay.Session->CanvasLength(), 600);
    }

    void overlongStepsWaitForABetterFrame_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("along");
        QTest::addColumn<QString>("line");
        QTest::newRow("900 tall") << int(ScrollAxis::Vertical) << 900
                                  << "LongScroll.DeltaOverCap: axis=Vertical, delta=540, cap=540";
        QTest::newRow("1000 wide") << int(ScrollAxis::Horizontal) << 1000
                                   << "LongScroll.DeltaOverCap: axis=Horizontal, delta=650, cap=650";
    }
    void overlongStepsWaitForABetterFrame()
    {
        QFETCH(int, axis);
        QFETCH(int, along);
        QFETCH(QString, line);
        const ScrollAxis scroll = ScrollAxis(axis);
        const int cap = scroll == ScrollAxis::Vertical ? 540 : 650;
        LegacyLongScrollSession::Environment environment;
        environment.FullEstimate = [cap](const QImage&, const QImage&, ScrollAxis, int) {
            return ScrollEstimate::Accepted(cap, QStringLiteral("MatchAccepted"), 1.0, QString());
        };
        const LogWatch log;
        Replay replay(scroll, along, 240, std::move(environment));
        for (quint32 seed = 1; seed <= 4; ++seed)
            replay.Feed(RandomLinesPage(scroll, 240, along, seed));
        QVERIFY(log.Messages(QStringLiteral("INFO")).contains(line));
        QCOMPARE(replay.Session->CanvasLength(), along);
    }

    void aFirstStepOfFivePixelsLeavesNoLine()
    {
        const QImage page = RandomLinesPage(ScrollAxis::Vertical, 240, 605, 9);
        Replay replay(ScrollAxis::Vertical, 600, 240);
        replay.Feed(page, 0);
        const LogWatch log;
        replay.Feed(page, 5);
        QCOMPARE(log.Messages(QStringLiteral("INFO"))
                     .filter(QRegularExpression(QStringLiteral("StitchDecision|FixedLayerDiag"))),
                 QStringList());
        QCOMPARE(replay.Session->GatedFrames(), 0);
        QCOMPARE(replay.Session->CanvasLength(), 600);
        // The previous frame stays: the next frame is placed from it.
        replay.Feed(page.copy(0, 0, 240, 600));
        replay.Feed(RandomLinesPage(ScrollAxis::Vertical, 240, 600, 9));
        QCOMPARE(replay.Session->CanvasLength(), 600);
    }

    void identicalFramesEndThePageWhileThePointerRestsInside()
    {
        const QImage page = CodedPage(ScrollAxis::Vertical, 480, 600);
        Replay replay(ScrollAxis::Vertical, 600, 480);
        replay.Feed(page, 0);
        for (int i = 1; i <= 11; ++i)
            replay.Feed(page.copy());
        QCOMPARE(replay.Session->IdenticalFrames(), 11);
        QVERIFY(!replay.Session->EndReached());
        replay.Feed(page.copy());
        QVERIFY(replay.Session->EndReached());
        replay.m_cursor = QPoint(700, 5);
        replay.Feed(page.copy());
        QCOMPARE(replay.Session->IdenticalFrames(), 0);
        replay.m_cursor.reset();
        replay.Feed(page.copy());
        QCOMPARE(replay.Session->IdenticalFrames(), 1);
    }

    void smallUnhintedMotionIsGated()
    {
        // Two lines on a smooth gradient leave the green bytes as they were.
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 480, 602);
        Replay replay(ScrollAxis::Vertical, 600, 480);
        replay.Feed(page, 0);
        QVERIFY(!StitchWorker::IsMotionScrollLike(Crop(page, ScrollAxis::Vertical, 0, 600),
                                                  Crop(page, ScrollAxis::Vertical, 2, 600)));
        replay.Feed(page, 2);
        QCOMPARE(replay.Session->GatedFrames(), 1);
        QCOMPARE(replay.Session->CanvasLength(), 600);
    }

    // The profile scan looks the way the page last went, so the step back
    // comes from the full estimate (answering as it will).
    void aReversalRestartsTheBlendedStep()
    {
        const QImage page = CodedPage(ScrollAxis::Vertical, 480, 900 + 200);
        LegacyLongScrollSession::Environment environment;
        environment.FullEstimate = [](const QImage&, const QImage&, ScrollAxis, int) {
            return ScrollEstimate::Accepted(-60, QStringLiteral("MatchAccepted"), 1.0, QString());
        };
        Replay replay(ScrollAxis::Vertical, 900, 480, std::move(environment));
        replay.Feed(page, 0);
        replay.Feed(page, 100);
        replay.Feed(page, 200);
        QCOMPARE(replay.Session->BlendedStep(), 100);
        replay.Feed(page, 140);
        QCOMPARE(replay.Session->ViewportPosition(), 140);
        QCOMPARE(replay.Session->StatusText(), QStringLiteral("视口平移"));
        // Blended from nothing: 60, where the old step would have made it 80.
        QCOMPARE(replay.Session->BlendedStep(), 60);
    }
};

QTEST_GUILESS_MAIN(tst_StitchWorker)
#include "tst_StitchWorker.moc"
