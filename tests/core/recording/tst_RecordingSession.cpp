#include "core/recording/RecordingSession.h"

#include "LostTime.h"
#include "base/logging/AppLogger.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/RecordPresets.h"
#include "core/recording/TempSpace.h"
#include "core/settings/AppSettings.h"
#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/RecordingProbes.h"
#include "support/TestSupport.h"
#include "support/ToneLevel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <atomic>
#include <csignal>
#include <unistd.h>

using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Core::AudioLayout;
using Ostrane::Core::DegradeReason;
using Ostrane::Core::FfmpegLocator;
using Ostrane::Core::QualityProfile;
using Ostrane::Core::RecordingOptions;
using Ostrane::Core::RecordingSession;
using Ostrane::Core::RecordPresets;
using Ostrane::Core::TempSpace;
using Tamrix::Test::AudioTrack;
using Tamrix::Test::Frames;
using Tamrix::Test::LogMessages;
using Tamrix::Test::Pactl;
using Tamrix::Test::PaintedPatternWindow;
using Tamrix::Test::PatternWindow;
using Tamrix::Test::PulseModuleIndex;
using Tamrix::Test::ScratchPath;
using Tamrix::Test::SessionEvents;
using Tamrix::Test::Streams;

namespace {

// Ticks, verdicts and failures of a recording that a loaded machine
// delivers late; the toolkit's 5 s default is too short for them.
constexpr int EventWaitMs = 20000;

const QString NoDevices = QStringLiteral("所选录音设备均不可用，请检查设备或关闭录音后重试。");
const QString ProcessDied =
    QStringLiteral("录制进程异常退出。若为 DDA 采集失败已尝试自动回落，仍失败请改用区域尽量落在单块屏幕。");
const QRect WindowArea(100, 100, 320, 240);

QStringList SessionFolders()
{
    return QDir(TempSpace::Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

RecordingOptions Options(AudioLayout layout)
{
    RecordingOptions options;
    options.Audio = layout;
    options.Region = WindowArea;
    options.DrawMouse = false;
    return options;
}

// ffmpeg writes its output out in 32 KiB pieces once it encodes: a segment
// with bytes in it has pictures and sound (a loaded machine needs seconds
// to get there; the file exists long before).
bool SegmentWritten(const RecordingSession& session, int index, qint64 bytes = 1)
{
    return QFileInfo(session.SessionFolder() + u'/' + RecordingSession::SegmentFileName(index)).size() >= bytes;
}

// The child ffmpeg processes of this test.
QList<pid_t> FfmpegChildren()
{
    QList<pid_t> children;
    const QString self = QString::number(::getpid());
    for (const QString& id : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/") + id + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(status.readAll());
        if (text.startsWith(QStringLiteral("Name:\tffmpeg")) &&
            text.contains(QStringLiteral("\nPPid:\t") + self + u'\n'))
            children.append(pid_t(id.toInt()));
    }
    return children;
}

} // namespace

class tst_RecordingSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buildArgs_data();
    void buildArgs();
    void buildArgsInFull();
    void segmentFileNames_data();
    void segmentFileNames();
    void segmentsOf256BytesOrLessAreLeftOut_data();
    void segmentsOf256BytesOrLessAreLeftOut();
    void withoutFfmpegNoFolderIsMade();
    void withoutAnyAudioDeviceTheFolderGoes();
    void pausedTwiceIntoThreeSegmentsAndOneMaster();
    void splitKeepsEachSourceOnItsOwnTrack();
    void theMasterHoldsTheWholeRecording_data();
    void theMasterHoldsTheWholeRecording();
    void lowDiskWarnsOnceThenCompletes();
    void aKilledEncoderFailsTheRecording();
    void autoPauseThenAbortLeavesNothing();
    void aMicrophoneLostBeforeResumeStaysSilent();

private:
    std::unique_ptr<PaintedPatternWindow> m_window;
};

void tst_RecordingSession::initTestCase()
{
    QVERIFY2(!Tamrix::Test::SystemFfmpeg().isEmpty(), "Debian's ffmpeg is missing: run scripts/setup");
    m_window = std::make_unique<PaintedPatternWindow>(WindowArea);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_RecordingSession::init()
{
    // The locator's answer stays cached while the staged file is unchanged:
    // each version probe is an ffmpeg start, slow on a loaded machine.
    if (!QFileInfo::exists(Tamrix::Test::StagedPackageDir(u"ffmpeg"_qs) + QStringLiteral("/ffmpeg"))) {
        QVERIFY(Tamrix::Test::StageComponentFile(u"ffmpeg"_qs, u"ffmpeg"_qs, Tamrix::Test::SystemFfmpeg()));
        FfmpegLocator::Invalidate();
    }
    Tamrix::Test::EnsureHarnessSoundDevices();
}

void tst_RecordingSession::cleanup()
{
    QFile::remove(RecordPresets::FilePath());
    RecordPresets::Reload();
    QVERIFY(FfmpegChildren().isEmpty());
}

void tst_RecordingSession::buildArgs_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<QRect>("root");
    QTest::addColumn<int>("pipes");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QRect root(0, 0, 1920, 1080);
    QTest::newRow("odd size goes even") << QRect(10, 20, 1001, 601) << 1080 << root << 0
                                        << QStringList{u"-video_size 1000x600 -i :7+10,20"_qs}
                                        << QStringList{u",scale="_qs};
    QTest::newRow("one pixel wide is two")
        << QRect(5, 5, 1, 100) << 1080 << root << 0 << QStringList{u"-video_size 2x100 "_qs} << QStringList{};
    QTest::newRow("1080 capped at 720") << QRect(0, 0, 1920, 1080) << 720 << root << 0
                                        << QStringList{u"setpts=PTS-STARTPTS,scale=1280:720,format=yuv420p"_qs}
                                        << QStringList{};
    QTest::newRow("720 under a 720 cap") << QRect(0, 0, 1280, 720) << 720 << root << 0 << QStringList{}
                                         << QStringList{u",scale="_qs};
    QTest::newRow("clamped to the root") << QRect(1800, 1000, 400, 300) << 1080 << root << 0
                                         << QStringList{u"-video_size 120x80 -i :7+1800,1000"_qs} << QStringList{};
    QTest::newRow("no mixer") << QRect(0, 0, 640, 480) << 1080 << root << 0 << QStringList{u" -an -f mpegts"_qs}
                              << QStringList{u"-map"_qs, u"f32le"_qs, u"-c:a"_qs};
    QTest::newRow("one pipe")
        << QRect(0, 0, 640, 480) << 1080 << root << 1
        << QStringList{u"-thread_queue_size 1024 -analyzeduration 0 -probesize 32 -f f32le -ar 48000 -ac 2 -i \"/s/p0\""_qs,
                       u" -map 0:v:0 -map 1:a:0 -c:a aac -b:a 192k -f mpegts"_qs}
        << QStringList{u"2:a:0"_qs, u" -an "_qs};
    QTest::newRow("split")
        << QRect(0, 0, 640, 480) << 1080 << root << 2
        << QStringList{u"-i \"/s/p0\" -thread_queue_size 1024 -analyzeduration 0 -probesize 32 -f f32le -ar 48000 -ac 2 -i \"/s/p1\" -vf"_qs,
                       u" -map 0:v:0 -map 1:a:0 -map 2:a:0 -c:a aac -b:a 192k -f mpegts"_qs}
        << QStringList{u" -an "_qs};
}

void tst_RecordingSession::buildArgs()
{
    QFETCH(QRect, region);
    QFETCH(int, maxHeight);
    QFETCH(QRect, root);
    QFETCH(int, pipes);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    RecordingOptions options = Options(AudioLayout::Mixed);
    options.Region = region;
    QualityProfile profile{u"-b:v 6000k -maxrate 7500k -bufsize 12000k"_qs, 6000000, 24, maxHeight};
    QStringList pipePaths;
    for (int i = 0; i < pipes; ++i)
        pipePaths.append(u"/s/p"_qs + QString::number(i));
    const QString text =
        RecordingSession::BuildArgs(options, profile, root, u":7"_qs, pipePaths, u"/s/Seg_0000.ts"_qs).Text();
    for (const QString& part : present)
        QVERIFY2(text.contains(part), qPrintable(text));
    for (const QString& part : absent)
        QVERIFY2(!text.contains(part), qPrintable(text));
}

void tst_RecordingSession::buildArgsInFull()
{
    RecordingOptions options = Options(AudioLayout::Mixed);
    options.Region = QRect(64, 32, 1001, 601);
    options.DrawMouse = true;
    const QualityProfile profile = RecordPresets::Resolve(u"HighFps"_qs).ToProfile();
    QCOMPARE(RecordingSession::BuildArgs(options, profile, QRect(0, 0, 1280, 800), u":3"_qs, {u"/f/Tamrix_rec_a"_qs},
                                         u"/f/Seg_0002.ts"_qs)
                 .Text(),
             u"-hide_banner -loglevel error -y -progress pipe:1 -stats_period 0.1 -thread_queue_size 1024 "
             "-analyzeduration 0 -probesize 32 -f x11grab -framerate 50 -draw_mouse 1 "
             "-video_size 1000x600 -i :3+64,32 -thread_queue_size 1024 -analyzeduration 0 -probesize 32 -f f32le "
             "-ar 48000 -ac 2 -i \"/f/Tamrix_rec_a\" -vf \"setpts=PTS-STARTPTS,format=yuv420p\" -c:v libx264 -r 50 "
             "-fps_mode cfr -preset ultrafast -tune zerolatency -pix_fmt yuv420p -color_range pc -b:v 12000k "
             "-maxrate 15000k -bufsize 24000k -map 0:v:0 -map 1:a:0 -c:a aac -b:a 192k -f mpegts "
             "\"/f/Seg_0002.ts\""_qs);
}

void tst_RecordingSession::segmentFileNames_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << u"Seg_0000.ts"_qs;
    QTest::newRow("12") << 12 << u"Seg_0012.ts"_qs;
    QTest::newRow("12345") << 12345 << u"Seg_12345.ts"_qs;
}

void tst_RecordingSession::segmentFileNames()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QCOMPARE(RecordingSession::SegmentFileName(index), name);
}

void tst_RecordingSession::segmentsOf256BytesOrLessAreLeftOut_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("256") << 256 << false;
    QTest::newRow("257") << 257 << true;
    QTest::newRow("missing") << -1 << false;
}

void tst_RecordingSession::segmentsOf256BytesOrLessAreLeftOut()
{
    QFETCH(int, bytes);
    QFETCH(bool, valid);
    const QString path = ScratchPath(u"Seg_0000.ts"_qs);
    QFile::remove(path);
    if (bytes >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    QCOMPARE(RecordingSession::IsValidSegment(path), valid);
}

void tst_RecordingSession::withoutFfmpegNoFolderIsMade()
{
    QVERIFY(QFile::remove(Tamrix::Test::StagedPackageDir(u"ffmpeg"_qs) + QStringLiteral("/ffmpeg")));
    QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_qs));
    FfmpegLocator::Invalidate();
    const QStringList before = SessionFolders();
    RecordingSession session(Options(AudioLayout::Mixed));
    QString error;
    QVERIFY(!session.Start(error));
    QCOMPARE(error, u"未找到可用的 FFmpeg。"_qs);
    QCOMPARE(session.SessionFolder(), QString());
    QCOMPARE(SessionFolders(), before);
}

void tst_RecordingSession::withoutAnyAudioDeviceTheFolderGoes()
{
    // Without the sine source and the null sink the server has no device at all.
    for (const QString& module : {u"module-sine-source"_qs, u"module-null-sink"_qs})
        Pactl({u"unload-module"_qs, QString::number(PulseModuleIndex(module))});
    RecordingSession session(Options(AudioLayout::Mixed));
    SessionEvents events(session);
    QString error;
    QVERIFY(!session.Start(error));
    QVERIFY2(error.startsWith(NoDevices + u"Microphone: "_qs), qPrintable(error));
    QVERIFY(!session.SessionFolder().isEmpty());
    QVERIFY(!QFileInfo::exists(session.SessionFolder()));
    const auto degraded = events.Degraded();
    QCOMPARE(degraded.size(), 2);
    QCOMPARE(degraded[0].first, DegradeReason::SystemAudioLost);
    QVERIFY(degraded[0].second.startsWith(u"系统声音不可用：SystemLoopback: "_qs));
    QCOMPARE(degraded[1].first, DegradeReason::MicLost);
    QVERIFY(degraded[1].second.startsWith(u"麦克风不可用：Microphone: "_qs));
}

void tst_RecordingSession::pausedTwiceIntoThreeSegmentsAndOneMaster()
{
    // Start holds the event loop until the picture runs: its first frames
    // show the last paint before it.
    const quint32 clockBefore = m_window->FreshPaint();
    RecordingSession session(Options(AudioLayout::Mixed));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    const QString folder = session.SessionFolder();
    QCOMPARE(LogMessages(u"RecordingSession: 采集="_qs),
             QStringList{u"RecordingSession: 采集=X11(x11grab) 选区={X=100,Y=100,Width=320,Height=240} 所在屏=1280x800 "
                         "通道依据=ddagrab 一个输出都打不开 画质=Standard(24fps/1080p/6000k) 音频=Mixed"_qs});
    QCOMPARE(LogMessages(u"RecordingSession: 音频 布局="_qs),
             QStringList{u"RecordingSession: 音频 布局=Mixed 系统路=True(48000Hz/2ch) 麦克风=True(44100Hz/1ch) "
                         "系数=1.00"_qs});

    for (int stretch = 1; stretch <= 3; ++stretch) {
        QTRY_VERIFY_WITH_TIMEOUT(session.Elapsed() >= stretch * 1000 && SegmentWritten(session, stretch - 1), 30000);
        session.Pause();
        QVERIFY(session.IsPaused());
        session.Pause();
        if (stretch == 3)
            break;
        // Time stands still while paused: two progress ticks go by.
        const qint64 paused = session.Elapsed();
        const int ticks = events.Ticks();
        QTRY_VERIFY_WITH_TIMEOUT(events.Ticks() >= ticks + 2, EventWaitMs);
        QCOMPARE(session.Elapsed(), paused);
        session.Resume();
        QVERIFY(!session.IsPaused());
        session.Resume();
    }
    QCOMPARE(events.Pauses(), (QList<bool>{true, false, true, false, true}));
    session.Stop();
    session.Stop();
    QVERIFY2(events.Failed().isEmpty(), qPrintable(events.Failed().join(u'|')));
    QCOMPARE(events.Completed().size(), 1);
    QCOMPARE(session.Elapsed(), 0);
    const quint32 clockAfter = PatternWindow::ClockNow();

    const QStringList segments = QDir(folder).entryList({u"Seg_*.ts"_qs}, QDir::Files, QDir::Name);
    QCOMPARE(segments, (QStringList{u"Seg_0000.ts"_qs, u"Seg_0001.ts"_qs, u"Seg_0002.ts"_qs}));
    const QString master = session.MasterMp4Path();
    QCOMPARE(events.Completed().first(), master);
    QVERIFY2(QFileInfo(master).fileName().startsWith(u"Rec_"_qs) && master.endsWith(u".mp4"_qs), qPrintable(master));
    QCOMPARE(QFileInfo(master).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(session.MasterSizePx(), QSize(320, 240));

    const QJsonArray streams = Streams(master);
    QCOMPARE(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    QCOMPARE(video.value(u"codec_name").toString(), u"h264"_qs);
    QCOMPARE(video.value(u"width").toInt(), 320);
    QCOMPARE(video.value(u"height").toInt(), 240);
    QCOMPARE(video.value(u"r_frame_rate").toString(), u"24/1"_qs);
    QCOMPARE(streams[1].toObject().value(u"codec_name").toString(), u"aac"_qs);
    const double duration = video.value(u"duration").toString().toDouble();
    const int frameCount = video.value(u"nb_read_frames").toString().toInt();
    QVERIFY2(duration >= 2.5 && std::abs(frameCount - duration * 24) <= duration * 24 * 0.05,
             qPrintable(QStringLiteral("%1 frames in %2 s").arg(frameCount).arg(duration)));

    // The frames are the pattern, and its clock moves on through the recording.
    const QList<QImage> frames = Frames(master, QSize(320, 240));
    QCOMPARE(frames.size(), frameCount);
    QList<quint32> clocks;
    int barFrames = 0;
    for (const QImage& frame : frames) {
        if (const auto clock = PatternWindow::ReadClock(frame, QRectF(0, 0, 320, 240)))
            clocks.append(*clock);
        for (int x = 0; x < 320; x += 4) {
            if (qGray(frame.pixel(x, 60)) > 200) {
                ++barFrames;
                break;
            }
        }
    }
    QVERIFY2(clocks.size() >= frames.size() * 9 / 10, qPrintable(QString::number(clocks.size())));
    // A grab can meet the pattern window half-painted on a loaded machine;
    // a blank or foreign picture would lose the bar in many frames.
    QVERIFY2(barFrames >= frames.size() - frames.size() / 100,
             qPrintable(QStringLiteral("%1 of %2 frames show the bar").arg(barFrames).arg(frames.size())));
    for (const quint32 clock : clocks)
        QVERIFY(clock - clockBefore <= clockAfter - clockBefore);
    QVERIFY(clocks.last() - clocks.first() >= 2000);

    QTRY_VERIFY_WITH_TIMEOUT(!LogMessages(u"RecordingSession: 自检 采集=X11 画面["_qs).isEmpty(), 30000);
    const QString check = LogMessages(u"RecordingSession: 自检 采集=X11 画面["_qs).first();
    QVERIFY2(check.contains(u"帧有变化"_qs) && check.contains(u"] 尺寸=320x240 音频 写出拍="_qs) &&
                 check.contains(u" 母带="_qs),
             qPrintable(check));
    QCOMPARE(events.Order().last(), u"Completed"_qs);
    TempSpace::DeleteNow(folder);
}

void tst_RecordingSession::splitKeepsEachSourceOnItsOwnTrack()
{
    const Tamrix::Test::SinkTone tone(1000);
    QVERIFY(tone.IsPlaying());
    RecordingSession session(Options(AudioLayout::Split));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session.Elapsed() >= 2500 && SegmentWritten(session, 0, 3 * 32768), 30000);
    session.Stop();
    QCOMPARE(events.Completed().size(), 1);
    const QString master = session.MasterMp4Path();
    const QJsonArray streams = Streams(master);
    QStringList codecs;
    for (const QJsonValue& stream : streams)
        codecs.append(stream.toObject().value(u"codec_name").toString());
    QCOMPARE(codecs, (QStringList{u"h264"_qs, u"aac"_qs, u"aac"_qs}));
    const std::vector<float> system = AudioTrack(master, 0);
    const std::vector<float> microphone = AudioTrack(master, 1);
    QVERIFY2(system.size() >= 24000 && microphone.size() >= 24000,
             qPrintable(QStringLiteral("%1 %2").arg(system.size()).arg(microphone.size())));
    const std::span<const float> systemEnd(system.data() + system.size() - 24000, 24000);
    const std::span<const float> microphoneEnd(microphone.data() + microphone.size() - 24000, 24000);
    const double systemTone = Tamrix::Test::ToneLevelDb(systemEnd, 48000, 1000);
    const double systemSine = Tamrix::Test::ToneLevelDb(systemEnd, 48000, 440);
    const double micTone = Tamrix::Test::ToneLevelDb(microphoneEnd, 48000, 1000);
    const double micSine = Tamrix::Test::ToneLevelDb(microphoneEnd, 48000, 440);
    QVERIFY2(systemTone >= systemSine + 10, qPrintable(QStringLiteral("%1 %2").arg(systemTone).arg(systemSine)));
    QVERIFY2(micSine >= micTone + 10, qPrintable(QStringLiteral("%1 %2").arg(micSine).arg(micTone)));
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_RecordingSession::theMasterHoldsTheWholeRecording_data()
{
    QTest::addColumn<AudioLayout>("layout");
    QTest::newRow("no sound") << AudioLayout::None;
    QTest::newRow("mixed sound") << AudioLayout::Mixed;
    QTest::newRow("split sound") << AudioLayout::Split;
}

void tst_RecordingSession::theMasterHoldsTheWholeRecording()
{
    QFETCH(AudioLayout, layout);
    RecordingSession session(Options(layout));
    SessionEvents events(session);
    // While Start and Stop block, the window shows the clock painted before
    // them: a master that begins late or ends early shows others.
    const std::optional<Tamrix::Test::LostTime> lost =
        Tamrix::Test::RecordBetweenPaints(session, *m_window, [&] { return session.Elapsed() >= 1500; });
    QCOMPARE(events.Completed().size(), 1);
    QVERIFY(lost);
    QVERIFY2(lost->Within(2 * 1000 / RecordPresets::Resolve(Options(layout).EffectivePresetId()).ToProfile().Fps),
             qPrintable(lost->Text()));
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_RecordingSession::lowDiskWarnsOnceThenCompletes()
{
    // 8000 kbit/s: one million bytes a second.
    QFile presets(RecordPresets::FilePath());
    QVERIFY(presets.open(QIODevice::WriteOnly));
    presets.write("# Tamrix record presets v1\r\n[Standard]\r\nBitrateKbps=8000\r\n");
    presets.close();
    RecordPresets::Reload();
    std::atomic<qint64> free{100'000'000};
    RecordingSession session(Options(AudioLayout::None), [&free](const QString&) { return free.load(); });
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QVERIFY(LogMessages(u"RecordingSession: 段0 起进程："_qs).last().contains(u" -an -f mpegts "_qs));
    QTRY_VERIFY_WITH_TIMEOUT(events.Ticks() >= 2, EventWaitMs);
    QVERIFY(events.Degraded().isEmpty());
    free = 59'999'999;
    QTRY_COMPARE_WITH_TIMEOUT(events.Degraded().size(), 1, EventWaitMs);
    const int ticks = events.Ticks();
    QTRY_VERIFY_WITH_TIMEOUT(events.Ticks() >= ticks + 2, EventWaitMs);
    QCOMPARE(events.Degraded().size(), 1);
    QCOMPARE(events.Degraded()[0], qMakePair(DegradeReason::DiskLow, u"磁盘空间偏低，即将自动收尾"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(session.Elapsed() >= 1500 && SegmentWritten(session, 0), 30000);
    free = 14'999'999;
    QTRY_VERIFY_WITH_TIMEOUT(!events.Completed().isEmpty(), 30000);
    QCOMPARE(events.Degraded().size(), 2);
    QCOMPARE(events.Degraded()[1], qMakePair(DegradeReason::DiskLow, u"磁盘空间不足 · 已自动完成并保留前段"_qs));
    QCOMPARE(events.Order(), (QStringList{u"Degraded"_qs, u"Degraded"_qs, u"Completed"_qs}));
    QVERIFY(!session.IsRecording());
    QCOMPARE(int(Streams(session.MasterMp4Path()).size()), 1);
    // No sound track, so no verdict of silent sound.
    QTRY_VERIFY_WITH_TIMEOUT(!LogMessages(u"RecordingSession: 自检 "_qs).isEmpty(), 30000);
    for (const auto& degraded : events.Degraded())
        QVERIFY(degraded.first != DegradeReason::CaptureStalled);
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_RecordingSession::aKilledEncoderFailsTheRecording()
{
    RecordingSession session(Options(AudioLayout::None));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session.Elapsed() >= 500, 20000);
    const QList<pid_t> children = FfmpegChildren();
    QCOMPARE(children.size(), 1);
    QCOMPARE(::kill(children.first(), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(events.Failed().size(), 1, EventWaitMs);
    const QString message = events.Failed().first();
    QVERIFY2(message == ProcessDied || message.startsWith(ProcessDied + u'\n'), qPrintable(message));
    QVERIFY(!session.IsRecording());
    QCOMPARE(session.Elapsed(), 0);
    QVERIFY(QFileInfo(session.SessionFolder()).isDir());
    // Over: nothing more happens.
    session.Stop();
    session.Abort();
    QVERIFY(events.Completed().isEmpty());
    QCOMPARE(events.Failed().size(), 1);
    TempSpace::DeleteNow(session.SessionFolder());
}

void tst_RecordingSession::autoPauseThenAbortLeavesNothing()
{
    RecordingSession session(Options(AudioLayout::MicOnly));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session.Elapsed() >= 300, 20000);
    session.AutoPause();
    QVERIFY(session.IsPaused());
    session.AutoPause();
    QCOMPARE(events.Degraded(),
             (QList<QPair<DegradeReason, QString>>{{DegradeReason::ScreenLocked, u"检测到锁屏 · 已自动暂停"_qs}}));
    QCOMPARE(events.Pauses(), QList<bool>{true});
    const QString folder = session.SessionFolder();
    QVERIFY(QFileInfo(folder).isDir());
    session.Abort();
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!session.IsRecording());
    QVERIFY(events.Completed().isEmpty() && events.Failed().isEmpty());
    QCOMPARE(events.Degraded().size(), 1);
}

void tst_RecordingSession::aMicrophoneLostBeforeResumeStaysSilent()
{
    RecordingSession session(Options(AudioLayout::Mixed));
    SessionEvents events(session);
    QString error;
    QVERIFY2(session.Start(error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(session.Elapsed() >= 500 && SegmentWritten(session, 0), 30000);
    Pactl({u"unload-module"_qs, QString::number(PulseModuleIndex(u"module-sine-source"_qs))});
    QTRY_COMPARE_WITH_TIMEOUT(events.Degraded().size(), 1, EventWaitMs);
    QCOMPARE(events.Degraded()[0], qMakePair(DegradeReason::MicLost, u"麦克风已断开 · 继续以系统声音单路录制"_qs));
    session.Pause();
    session.Resume();
    QVERIFY(!session.IsPaused());
    const qint64 resumedAt = session.Elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(session.Elapsed() >= resumedAt + 1000 && SegmentWritten(session, 1), 30000);
    QVERIFY(session.IsRecording());
    session.Stop();
    QVERIFY2(events.Failed().isEmpty(), qPrintable(events.Failed().join(u'|')));
    QCOMPARE(events.Completed().size(), 1);
    QCOMPARE(events.Degraded().size(), 1);
    QCOMPARE(QDir(session.SessionFolder()).entryList({u"Seg_*.ts"_qs}).size(), 2);
    TempSpace::DeleteNow(session.SessionFolder());
}

QTEST_MAIN(tst_RecordingSession)
#include "tst_RecordingSession.moc"
