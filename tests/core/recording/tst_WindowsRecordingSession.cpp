#include "core/recording/WindowsRecordingSession.h"

#include "LostTime.h"
#include "core/recording/TempSpace.h"
#include "support/FfmpegFixtures.h"
#include "support/RecordingProbes.h"
#include "support/ToneLevel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>

using Ostrane::Core::AudioLayout;
using Ostrane::Core::DegradeReason;
using Ostrane::Core::RecordingOptions;
using Ostrane::Core::TempSpace;
using Ostrane::Core::WindowsRecordingSession;
using Tamrix::Test::Pactl;
using Tamrix::Test::PaintedPatternWindow;
using Tamrix::Test::PatternWindow;
using Tamrix::Test::PulseModuleIndex;
using Tamrix::Test::SessionEvents;

namespace {

const QRect WindowArea(100, 100, 320, 240);
constexpr int Fps = 30; // the Native preset
constexpr qint64 FrameTicks = WindowsRecordingSession::TicksPerSecond / Fps;
const QString DeviceGone = QStringLiteral("录音设备已断开，该路补静音；其他音轨与画面继续录制");

RecordingOptions Options(AudioLayout layout)
{
    RecordingOptions options;
    options.PresetId = QStringLiteral("Native");
    options.Audio = layout;
    options.Region = WindowArea;
    options.DrawMouse = false;
    return options;
}

QStringList SessionFolders()
{
    return QDir(TempSpace::Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

qint64 RealTicks()
{
    using Ticks = std::chrono::duration<qint64, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A recorded clock that moves one turn's wait each time the recording thread
// reads it: a thread the machine runs late skips no frame index, so the only
// jump is the one the test adds.
struct SteppingClock
{
    static constexpr qint64 Step = WindowsRecordingSession::WakeMs * WindowsRecordingSession::TicksPerSecond / 1000;
    std::shared_ptr<std::atomic<qint64>> Now = std::make_shared<std::atomic<qint64>>(0);
    WindowsRecordingSession::TickSource Source() const
    {
        return [now = Now] { return now->fetch_add(Step) + Step; };
    }
    void Jump(qint64 ticks) const { Now->fetch_add(ticks); }
};

// Waits until the session has raised progress for that much recorded time.
bool RecordedAtLeast(const SessionEvents& events, int ticks)
{
    return QTest::qWaitFor([&] { return events.Ticks() >= ticks; }, 30000);
}

double DurationOf(const QJsonObject& stream)
{
    return stream.value(u"duration").toString().toDouble();
}

void RemoveDevice(const QString& module)
{
    Pactl({u"unload-module"_qs, QString::number(PulseModuleIndex(module))});
}

} // namespace

class tst_WindowsRecordingSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void aRegionBelowTwoPixelsMakesNoFolder_data();
    void aRegionBelowTwoPixelsMakesNoFolder();
    void aSecondStartIsRefused();
    void withoutAnyDeviceTheStartFailsAndTheFolderGoes();
    void splitWithoutSystemSoundKeepsASilentTrack();
    void thePauseLeavesNoGapAndNoSound();
    void aLateTurnSkipsFrameIndices();
    void stoppedAtOnceHoldsOneFrame();
    void theMasterHoldsTheWholeRecording();
    void lowDiskEndsTheRecordingAtOnce();
    void autoPauseWhilePausingRaisesNothing();
    void abortRaisesNothingAndRemovesTheFolder();
    void aLostDeviceGoesOnInSilence();
    void controlCallsInEveryState();

private:
    std::unique_ptr<PaintedPatternWindow> m_window;
};

void tst_WindowsRecordingSession::initTestCase()
{
    QVERIFY2(!Tamrix::Test::SystemFfmpeg().isEmpty(), "Debian's ffmpeg is missing: run scripts/setup");
    m_window = std::make_unique<PaintedPatternWindow>(WindowArea);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_WindowsRecordingSession::init()
{
    Tamrix::Test::EnsureHarnessSoundDevices();
}

void tst_WindowsRecordingSession::aRegionBelowTwoPixelsMakesNoFolder_data()
{
    QTest::addColumn<QRect>("region");
    QTest::newRow("1 x 500") << QRect(0, 0, 1, 500);
    QTest::newRow("500 x 1") << QRect(0, 0, 500, 1);
}

void tst_WindowsRecordingSession::aRegionBelowTwoPixelsMakesNoFolder()
{
    QFETCH(QRect, region);
    RecordingOptions options = Options(AudioLayout::None);
    options.Region = region;
    const QStringList before = SessionFolders();
    WindowsRecordingSession session(options);
    QString error;
    QVERIFY(!session.Start(error));
    QCOMPARE(error, u"录制区域太小"_qs);
    QCOMPARE(SessionFolders(), before);
}

void tst_WindowsRecordingSession::aSecondStartIsRefused()
{
    WindowsRecordingSession session(Options(AudioLayout::None));
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QVERIFY(!session.Start(error));
    QCOMPARE(error, u"录制已启动"_qs);
    session.Abort();
}

void tst_WindowsRecordingSession::withoutAnyDeviceTheStartFailsAndTheFolderGoes()
{
    RemoveDevice(u"module-sine-source"_qs);
    RemoveDevice(u"module-null-sink"_qs);
    const QStringList before = SessionFolders();
    WindowsRecordingSession session(Options(AudioLayout::Mixed));
    SessionEvents events(session);
    QString error;
    QVERIFY(!session.Start(error));
    QCOMPARE(error, u"Windows 原生录制启动失败：所选录音设备均不可用，请检查设备或关闭录音后重试"_qs);
    const auto degraded = events.Degraded();
    QCOMPARE(degraded.size(), 2);
    QCOMPARE(degraded[0].first, DegradeReason::SystemAudioLost);
    QVERIFY2(degraded[0].second.startsWith(u"系统声音不可用：SystemLoopback: "_qs), qPrintable(degraded[0].second));
    QCOMPARE(degraded[1].first, DegradeReason::MicLost);
    QVERIFY2(degraded[1].second.startsWith(u"麦克风不可用：Microphone: "_qs), qPrintable(degraded[1].second));
    QVERIFY(!QFileInfo::exists(session.SessionFolder()));
    QCOMPARE(SessionFolders(), before);
    QVERIFY(events.Failed().isEmpty());
}

void tst_WindowsRecordingSession::splitWithoutSystemSoundKeepsASilentTrack()
{
    RemoveDevice(u"module-null-sink"_qs);
    WindowsRecordingSession session(Options(AudioLayout::Split));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QVERIFY(RecordedAtLeast(events, 6));
    session.Stop();
    QCOMPARE(events.Completed().size(), 1);
    QCOMPARE(events.Degraded().size(), 1);
    QCOMPARE(events.Degraded()[0].first, DegradeReason::SystemAudioLost);
    QCOMPARE(Tamrix::Test::LogMessages(u"Windows 录制：X11"_qs).last(),
             u"Windows 录制：X11 共享内存 + libav（libx264），320x240@30，AAC 音轨=2 系统=False 麦克风=True"_qs);
    const QJsonArray streams = Tamrix::Test::Streams(session.MasterMp4Path());
    QCOMPARE(streams.size(), 3);
    QCOMPARE(streams[1].toObject().value(u"codec_name").toString(), u"aac"_qs);
    QCOMPARE(streams[2].toObject().value(u"codec_name").toString(), u"aac"_qs);
    const std::vector<float> system = Tamrix::Test::AudioTrack(session.MasterMp4Path(), 0);
    const std::vector<float> microphone = Tamrix::Test::AudioTrack(session.MasterMp4Path(), 1);
    QVERIFY(system.size() > 48000);
    QVERIFY(std::all_of(system.begin(), system.end(), [](float sample) { return std::abs(sample) < 1e-4f; }));
    // The sine source keeps its 440 Hz in its own track.
    const std::span<const float> end = std::span<const float>(microphone).last(24000);
    QVERIFY2(Tamrix::Test::ToneLevelDb(end, 48000, 440) > Tamrix::Test::ToneLevelDb(end, 48000, 1000) + 20,
             "no sine on the microphone track");
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_WindowsRecordingSession::thePauseLeavesNoGapAndNoSound()
{
    WindowsRecordingSession session(Options(AudioLayout::Mixed));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QVERIFY(RecordedAtLeast(events, 5)); // 1 s
    const quint32 pauseAsked = PatternWindow::ClockNow();
    session.Pause();
    QTRY_VERIFY(session.IsPaused());
    const int ticksAtPause = events.Ticks();
    const quint32 pausedAt = PatternWindow::ClockNow();
    QVERIFY(QTest::qWaitFor([&] { return PatternWindow::ClockNow() - pausedAt >= 2000; }, 10000));
    QCOMPARE(events.Ticks(), ticksAtPause); // the recorded time stood still
    session.Resume();
    QTRY_VERIFY(!session.IsPaused());
    // The pause as the recording had it: the sound streams stop before it
    // and connect again before the clock goes on, which a loaded sound
    // server stretches.
    const qint64 pauseSpan = qint64(PatternWindow::ClockNow() - pauseAsked);
    QVERIFY(RecordedAtLeast(events, ticksAtPause + 4)); // 1 s more
    session.Stop();
    QCOMPARE(events.Pauses(), (QList<bool>{true, false}));
    QCOMPARE(events.Completed().size(), 1);
    const QString master = session.MasterMp4Path();
    const double recorded = events.Durations().first();
    QVERIFY2(recorded > 1.9 && recorded < 2.8, qPrintable(QString::number(recorded)));

    const QJsonArray streams = Tamrix::Test::Streams(master);
    QCOMPARE(streams.size(), 2);
    QVERIFY2(std::abs(DurationOf(streams[0].toObject()) - recorded) < 0.1, qPrintable(QString::number(recorded)));
    // No sound for the paused time: the track is as long as the picture.
    QVERIFY2(std::abs(DurationOf(streams[1].toObject()) - recorded) < 0.1,
             qPrintable(streams[1].toObject().value(u"duration").toString()));
    // The 2 s paused leave no gap between the frames. A capture turn that a
    // loaded machine runs late skips a few indices (see the late-thread
    // case), far less than the pause.
    const QList<double> times = Tamrix::Test::VideoFrameTimes(master);
    for (qsizetype i = 1; i < times.size(); ++i)
        QVERIFY2(times[i] - times[i - 1] < 0.5, qPrintable(QString::number(times[i])));

    // The pattern's clock jumps by about the pause between two frames: at
    // least the 2 s waited, at most the pause's span with the late capture
    // turns the frame times allow (0.5 s) and a late paint.
    const QList<QImage> frames = Tamrix::Test::Frames(master, WindowArea.size());
    QVERIFY(frames.size() > 30);
    std::optional<quint32> previous;
    qint64 largestJump = 0;
    for (const QImage& frame : frames) {
        const std::optional<quint32> clock = PatternWindow::ReadClock(frame, QRectF(QPointF(0, 0), frame.size()));
        if (clock && previous)
            largestJump = std::max<qint64>(largestJump, qint64(*clock - *previous));
        if (clock)
            previous = clock;
    }
    QVERIFY2(largestJump >= 1900 && largestJump < pauseSpan + 1000,
             qPrintable(QString::number(largestJump) + u" of a pause of "_qs + QString::number(pauseSpan)));
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_WindowsRecordingSession::aLateTurnSkipsFrameIndices()
{
    SteppingClock clock;
    WindowsRecordingSession session(Options(AudioLayout::None), {{}, clock.Source(), u"libx264"_qs});
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QVERIFY(RecordedAtLeast(events, 3));
    clock.Jump(3'000'000); // the thread comes back 300 ms late
    const int ticks = events.Ticks();
    QVERIFY(RecordedAtLeast(events, ticks + 3));
    session.Stop();
    const QList<double> times = Tamrix::Test::VideoFrameTimes(session.MasterMp4Path());
    int jumps = 0;
    for (qsizetype i = 1; i < times.size(); ++i) {
        const qint64 indices = qRound64((times[i] - times[i - 1]) * Fps);
        QVERIFY2(indices >= 1, "a frame index written twice");
        if (indices > 2) {
            ++jumps;
            QVERIFY2(indices >= 8 && indices <= 11, qPrintable(QString::number(indices)));
        }
    }
    QCOMPARE(jumps, 1);
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_WindowsRecordingSession::stoppedAtOnceHoldsOneFrame()
{
    // A clock that never moves: nothing is due after the first frame.
    const qint64 frozen = RealTicks();
    WindowsRecordingSession session(Options(AudioLayout::Mixed), {{}, [frozen] { return frozen; }, u"libx264"_qs});
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    session.Stop();
    QCOMPARE(events.Completed(), QStringList{session.MasterMp4Path()});
    QCOMPARE(events.Durations().first(), double(FrameTicks) / WindowsRecordingSession::TicksPerSecond);
    const QJsonArray streams = Tamrix::Test::Streams(session.MasterMp4Path());
    QCOMPARE(streams.size(), 2);
    QCOMPARE(streams[0].toObject().value(u"nb_read_frames").toString(), u"1"_qs);
    QVERIFY2(std::abs(DurationOf(streams[0].toObject()) - 1.0 / Fps) < 1e-3,
             qPrintable(streams[0].toObject().value(u"duration").toString()));
    QVERIFY2(std::abs(DurationOf(streams[1].toObject()) - 1.0 / Fps) < 0.01,
             qPrintable(streams[1].toObject().value(u"duration").toString()));
    QCOMPARE(session.MasterSizePx(), WindowArea.size());
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_WindowsRecordingSession::theMasterHoldsTheWholeRecording()
{
    WindowsRecordingSession session(Options(AudioLayout::Split));
    SessionEvents events(session);
    // While Start and Stop block, the window shows the clock painted before
    // them: a master that begins late or ends early shows others.
    const std::optional<Tamrix::Test::LostTime> lost =
        Tamrix::Test::RecordBetweenPaints(session, *m_window, [&] { return events.Ticks() >= 7; }); // 1.5 s
    QCOMPARE(events.Completed().size(), 1);
    QVERIFY(lost);
    QVERIFY2(lost->Within(2 * 1000 / Fps), qPrintable(lost->Text()));
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_WindowsRecordingSession::lowDiskEndsTheRecordingAtOnce()
{
    const qint64 margin = WindowsRecordingSession::DiskMargin(20'000'000);
    QCOMPARE(margin, (2'500'000 + 40'000) * 15);
    WindowsRecordingSession session(Options(AudioLayout::None),
                                    {[margin](const QString&) { return margin - 1; }, {}, u"libx264"_qs});
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(events.Completed().size(), 1, 30000);
    session.Stop();
    QCOMPARE(events.Order(), (QStringList{u"Degraded"_qs, u"Completed"_qs}));
    QCOMPARE(events.Degraded()[0], qMakePair(DegradeReason::DiskLow, u"磁盘空间不足，已自动收尾"_qs));
    QVERIFY(QFileInfo(session.MasterMp4Path()).size() > 0);
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_WindowsRecordingSession::autoPauseWhilePausingRaisesNothing()
{
    WindowsRecordingSession session(Options(AudioLayout::None));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    session.AutoPause();
    QCOMPARE(events.Degraded(),
             (QList<QPair<DegradeReason, QString>>{{DegradeReason::ScreenLocked, u"检测到锁屏，已自动暂停"_qs}}));
    QTRY_VERIFY(session.IsPaused());
    session.AutoPause();
    session.Resume();
    QTRY_VERIFY(!session.IsPaused());
    session.Pause();
    session.AutoPause();
    QCOMPARE(events.Degraded().size(), 1);
    session.Abort();
}

void tst_WindowsRecordingSession::abortRaisesNothingAndRemovesTheFolder()
{
    WindowsRecordingSession session(Options(AudioLayout::Mixed));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QVERIFY(RecordedAtLeast(events, 2));
    QVERIFY(QFileInfo::exists(session.SessionFolder()));
    session.Abort();
    QVERIFY(events.Completed().isEmpty());
    QVERIFY(events.Failed().isEmpty());
    QVERIFY(!QFileInfo::exists(session.SessionFolder()));
    QVERIFY(!session.IsRunning());
}

void tst_WindowsRecordingSession::aLostDeviceGoesOnInSilence()
{
    WindowsRecordingSession session(Options(AudioLayout::Split));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QVERIFY(RecordedAtLeast(events, 4));
    RemoveDevice(u"module-sine-source"_qs);
    QTRY_COMPARE(events.Degraded().size(), 1);
    QCOMPARE(events.Degraded()[0], qMakePair(DegradeReason::MicLost, DeviceGone));
    const int ticks = events.Ticks();
    QVERIFY(RecordedAtLeast(events, ticks + 4));
    session.Stop();
    QCOMPARE(events.Completed().size(), 1);
    QVERIFY(events.Failed().isEmpty());
    const std::vector<float> microphone = Tamrix::Test::AudioTrack(session.MasterMp4Path(), 1);
    QVERIFY(microphone.size() > 48000);
    const std::span<const float> start = std::span<const float>(microphone).subspan(4800, 9600);
    const std::span<const float> end = std::span<const float>(microphone).last(19200);
    QVERIFY2(Tamrix::Test::ToneLevelDb(start, 48000, 440) > Tamrix::Test::ToneLevelDb(start, 48000, 1000) + 20,
             "no sine before the loss");
    QVERIFY(std::all_of(end.begin(), end.end(), [](float sample) { return std::abs(sample) < 1e-3f; }));
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_WindowsRecordingSession::controlCallsInEveryState()
{
    {
        WindowsRecordingSession never(Options(AudioLayout::None));
        never.Pause();
        never.Resume();
        never.AutoPause();
        never.Stop();
        never.Abort();
        never.Dispose();
        never.Dispose();
    }
    {
        RecordingOptions options = Options(AudioLayout::None);
        options.Region = QRect(0, 0, 1, 1);
        WindowsRecordingSession refused(options);
        QString error;
        QVERIFY(!refused.Start(error));
        refused.Stop();
        refused.Abort();
        refused.Dispose();
    }
    {
        WindowsRecordingSession done(Options(AudioLayout::None));
        SessionEvents events(done);
        QString error;
        QVERIFY2(done.Start(error), qPrintable(error));
        std::atomic<QThread*> recording{nullptr};
        QObject::connect(
            &done, &WindowsRecordingSession::ProgressChanged, &done,
            [&recording](qint64) { recording.store(QThread::currentThread()); }, Qt::DirectConnection);
        QTRY_VERIFY(recording.load());
        QCOMPARE(recording.load()->objectName(), u"Tamrix-WindowsRecording"_qs);
        done.Stop();
        done.Stop();
        done.Pause();
        QCOMPARE(events.Completed().size(), 1);
        const QString folder = done.SessionFolder();
        done.Dispose();
        QVERIFY(QFileInfo::exists(done.MasterMp4Path()));
        TempSpace::DeleteNow(folder);
    }
}

QTEST_MAIN(tst_WindowsRecordingSession)
#include "tst_WindowsRecordingSession.moc"
