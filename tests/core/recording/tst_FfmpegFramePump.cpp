#include "core/recording/FfmpegFramePump.h"

#include "platform/native/InvalidOperationError.h"

#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>

using Ostrane::Core::FfmpegFramePump;
using Ostrane::Platform::ClipInfo;
using Ostrane::Platform::InvalidOperationError;
using Ostrane::Platform::ShowFrame;
using Tamrix::Test::RunSystemFfmpeg;
using Tamrix::Test::ScratchPath;
using Tamrix::Test::SystemFfmpeg;
using Tamrix::Test::WriteScript;

namespace {

ClipInfo Info(int width, int height, double fps, double duration)
{
    ClipInfo info;
    info.Width = width;
    info.Height = height;
    info.Fps = fps;
    info.DurationSec = duration;
    return info;
}

std::optional<ShowFrame> ReadUpTo(FfmpegFramePump& pump, double seconds)
{
    return QCoro::waitFor(pump.ReadUpToAsync(seconds));
}

// Red until 1 s, then blue, at 64x48 and 10 fps.
QString PatternClip()
{
    const QString clip = ScratchPath(QStringLiteral("red-then-blue.mp4"));
    if (!QFile::exists(clip))
        RunSystemFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                         QStringLiteral("nullsrc=s=64x48:r=10:d=2,format=gbrp,geq=r='if(lt(T,1),255,0)':g='0':"
                                        "b='if(lt(T,1),0,255)'"),
                         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                         QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip});
    return clip;
}

// A fake decoder printing frames of one byte value forever: 1 from the start,
// 2 when asked for -ss 5.000.
QString EndlessFrames()
{
    return WriteScript(ScratchPath(QStringLiteral("endless-frames")),
                       QStringLiteral("case \"$*\" in *'-ss 5.000'*) v='\\002' ;; *) v='\\001' ;; esac\n"
                                      "exec tr '\\000' \"$v\" < /dev/zero\n"));
}

} // namespace

class tst_FfmpegFramePump : public QObject
{
    Q_OBJECT

private slots:
    void queueDepthFollowsTheByteBudget_data();
    void queueDepthFollowsTheByteBudget();
    void seekIsWrittenWithThreeDecimalsAndADot_data();
    void seekIsWrittenWithThreeDecimalsAndADot();
    void framesAreStampedByTheProbedRate();
    void patternFramesShowAtTheirTimes();
    void aPartialLastFrameIsDroppedAndTheLastFrameStays();
    void aSeekWhileTheLoopWaitsOnAFullQueueDropsItsFrames();
    void aReadTakesOnlyDueFramesFromTheQueue();
    void aDecoderThatDoesNotStartIsReported();
    void restartsAndReadsOnSeveralThreads();
};

void tst_FfmpegFramePump::queueDepthFollowsTheByteBudget_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("depth");
    QTest::newRow("1920x1080") << 1920 << 1080 << 4;
    QTest::newRow("1280x720") << 1280 << 720 << 8;
    QTest::newRow("1600x900") << 1600 << 900 << 5;
    QTest::newRow("2560x1440") << 2560 << 1440 << 4;
    QTest::newRow("empty") << 0 << 0 << 8;
}

void tst_FfmpegFramePump::queueDepthFollowsTheByteBudget()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QTEST(FfmpegFramePump::QueueDepth(qint64{width} * height * 4), "depth");
}

void tst_FfmpegFramePump::seekIsWrittenWithThreeDecimalsAndADot_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
}

void tst_FfmpegFramePump::seekIsWrittenWithThreeDecimalsAndADot()
{
    QFETCH(QLocale, locale);
    const QLocale before;
    QLocale::setDefault(locale);
    const QStringList arguments =
        FfmpegFramePump::DecodeArguments(QStringLiteral("/clips/a b.mp4"), 12.3456, 29.97).List();
    QLocale::setDefault(before);
    QCOMPARE(arguments,
             (QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-nostdin"), QStringLiteral("-ss"), QStringLiteral("12.346"),
                          QStringLiteral("-i"), QStringLiteral("/clips/a b.mp4"), QStringLiteral("-map"),
                          QStringLiteral("0:v:0"), QStringLiteral("-vf"), QStringLiteral("fps=29.97,format=bgra"),
                          QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                          QStringLiteral("bgra"), QStringLiteral("-an"), QStringLiteral("-sn"), QStringLiteral("-")}));
}

void tst_FfmpegFramePump::framesAreStampedByTheProbedRate()
{
    const QString clip = ScratchPath(QStringLiteral("thirty.mp4"));
    QVERIFY(RunSystemFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("testsrc2=size=64x48:rate=30:duration=11"), QStringLiteral("-c:v"),
                             QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip}));
    FfmpegFramePump pump(SystemFfmpeg(), clip, Info(64, 48, 30.0, 11.0));
    pump.Restart(10.0);
    QCOMPARE(pump.NextDue(3.0), 10.0);
    QVERIFY(qAbs(pump.NextDue(10.05) - (10.0 + 2.0 / 30)) < 1e-9);

    const double expected[] = {10.0, 10.0 + 1.0 / 30, 10.0 + 2.0 / 30};
    for (const double pts : expected) {
        std::optional<ShowFrame> frame = ReadUpTo(pump, pts + 1e-6);
        QVERIFY(frame);
        QVERIFY2(qAbs(frame->Pts() - pts) < 1e-9, qPrintable(frame->Text()));
        QCOMPARE(frame->Buffer().size(), 64 * 48 * 4);
        QVERIFY(!frame->Lends());
    }
}

void tst_FfmpegFramePump::patternFramesShowAtTheirTimes()
{
    const QString clip = PatternClip();
    QVERIFY(QFile::exists(clip));
    FfmpegFramePump pump(SystemFfmpeg(), clip, Info(64, 48, 10.0, 2.0));
    pump.Restart(0.0);
    // The pump returns what has arrived, so a late decoder gives an earlier
    // frame; read on until the last one came, checking each one's colour.
    QSet<int> seen;
    QDeadlineTimer deadline(30'000);
    double t = 0.0;
    while (!seen.contains(19) && !deadline.hasExpired()) {
        t = qMin(t + 0.05, 1.95);
        const std::optional<ShowFrame> frame = ReadUpTo(pump, t);
        if (!frame)
            continue;
        QVERIFY2(frame->Pts() <= t + 1e-9, qPrintable(frame->Text()));
        const auto* pixel = reinterpret_cast<const uchar*>(frame->Buffer().constData()) + (24 * 64 + 32) * 4;
        const bool red = frame->Pts() < 1.0 - 1e-9;
        QVERIFY2(red ? (pixel[2] > 200 && pixel[0] < 60) : (pixel[0] > 200 && pixel[2] < 60),
                 qPrintable(frame->Text() + QStringLiteral(": %1 %2 %3").arg(pixel[0]).arg(pixel[1]).arg(pixel[2])));
        QCOMPARE(pixel[3], uchar{255});
        seen.insert(qRound(frame->Pts() * 10));
    }
    QVERIFY(seen.contains(0));
    QVERIFY(seen.contains(19));
}

void tst_FfmpegFramePump::aPartialLastFrameIsDroppedAndTheLastFrameStays()
{
    // One frame and a half of 8x8, then a complaint.
    const QString fake = WriteScript(ScratchPath(QStringLiteral("half-frame")),
                                     QStringLiteral("head -c 384 /dev/zero | tr '\\000' '\\007'\n"
                                                    "echo 'moov atom not found' >&2\n"));
    QStringList log;
    std::mutex logLock;
    FfmpegFramePump pump(fake, QStringLiteral("/clips/x.mp4"), Info(8, 8, 10.0, 1.0), [&](const QString& line) {
        std::lock_guard lock(logLock);
        log << line;
    });
    pump.Restart(2.0);
    for (int i = 0; i < 3; ++i) {
        const std::optional<ShowFrame> frame = ReadUpTo(pump, 100.0);
        QVERIFY(frame);
        QCOMPARE(frame->Pts(), 2.0);
        QCOMPARE(frame->Buffer(), QByteArray(256, '\x07'));
    }
    std::lock_guard lock(logLock);
    QCOMPARE(log, QStringList{QStringLiteral("[供帧] stderr：moov atom not found")});
}

void tst_FfmpegFramePump::aSeekWhileTheLoopWaitsOnAFullQueueDropsItsFrames()
{
    FfmpegFramePump pump(EndlessFrames(), QStringLiteral("/clips/x.mp4"), Info(16, 16, 10.0, 60.0));
    pump.Restart(0.0);
    QTRY_COMPARE(pump.Queued(), pump.Depth());
    pump.Restart(5.0);
    double last = 0.0;
    for (int i = 0; i < 3 * pump.Depth(); ++i) {
        last += 0.1;
        const std::optional<ShowFrame> frame = ReadUpTo(pump, 5.0 + last);
        QVERIFY(frame);
        QVERIFY2(frame->Pts() >= 5.0, qPrintable(frame->Text()));
        QCOMPARE(frame->Buffer(), QByteArray(16 * 16 * 4, '\x02'));
    }
}

void tst_FfmpegFramePump::aReadTakesOnlyDueFramesFromTheQueue()
{
    // Exactly one queue's worth of 16x16 frames, so nothing refills it.
    const QString fake = WriteScript(ScratchPath(QStringLiteral("eight-frames")),
                                     QStringLiteral("head -c 8192 /dev/zero | tr '\\000' '\\003'\n"));
    FfmpegFramePump pump(fake, QStringLiteral("/clips/x.mp4"), Info(16, 16, 10.0, 1.0));
    QCOMPARE(pump.Depth(), 8);
    pump.Restart(0.0);
    QTRY_COMPARE(pump.Queued(), 8);

    std::optional<ShowFrame> frame = ReadUpTo(pump, 0.0);
    QVERIFY(frame);
    QCOMPARE(frame->Pts(), 0.0);
    QCOMPARE(pump.Queued(), 7);
    pump.Prefetch();
    QCOMPARE(pump.Queued(), 6);
    frame = ReadUpTo(pump, 0.05);
    QVERIFY(frame);
    QCOMPARE(frame->Pts(), 0.0);
    frame = ReadUpTo(pump, 0.1 + 1e-9);
    QVERIFY(frame);
    QVERIFY(qAbs(frame->Pts() - 0.1) < 1e-9);
    QCOMPARE(pump.Queued(), 6);
    // Late: both due frames go, the next stays.
    frame = ReadUpTo(pump, 0.35);
    QVERIFY(frame);
    QVERIFY(qAbs(frame->Pts() - 0.3) < 1e-9);
    QCOMPARE(pump.Queued(), 4);
    QCOMPARE(frame->Buffer(), QByteArray(16 * 16 * 4, '\x03'));
}

void tst_FfmpegFramePump::aDecoderThatDoesNotStartIsReported()
{
    const QString missing = ScratchPath(QStringLiteral("no-such-ffmpeg"));
    FfmpegFramePump pump(missing, QStringLiteral("/clips/x.mp4"), Info(16, 16, 10.0, 1.0));
    try {
        pump.Restart(0.0);
        QFAIL("no error");
    } catch (const InvalidOperationError& error) {
        QCOMPARE(error.Message(), QStringLiteral("ffmpeg 供帧进程启动失败：") + missing);
    }
    QVERIFY(!ReadUpTo(pump, 1.0));
}

void tst_FfmpegFramePump::restartsAndReadsOnSeveralThreads()
{
    const QString clip = PatternClip();
    QVERIFY(QFile::exists(clip));
    FfmpegFramePump pump(SystemFfmpeg(), clip, Info(64, 48, 10.0, 2.0));
    pump.Restart(0.0);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    // Each restart comes after a few reads, so both sides overlap.
    std::thread seeker([&] {
        for (int i = 0; i < 20; ++i) {
            const int after = reads.load() + 3;
            while (reads.load() < after)
                std::this_thread::yield();
            pump.Restart((i * 7 % 19) / 10.0);
        }
        done = true;
    });
    int frames = 0;
    double clock = 0.0;
    while (!done.load()) {
        clock = std::fmod(clock + 0.05, 2.0);
        const std::optional<ShowFrame> frame = ReadUpTo(pump, clock);
        ++reads;
        if (frame) {
            QCOMPARE(frame->Buffer().size(), 64 * 48 * 4);
            QVERIFY(std::isfinite(frame->Pts()));
            ++frames;
        }
    }
    seeker.join();
    pump.Restart(1.0);
    const std::optional<ShowFrame> frame = ReadUpTo(pump, 1.5);
    QVERIFY(frame);
    QVERIFY(frame->Pts() >= 1.0);
    pump.Dispose();
    qInfo() << "frames read while seeking:" << frames;
}

QTEST_GUILESS_MAIN(tst_FfmpegFramePump)
#include "tst_FfmpegFramePump.moc"
