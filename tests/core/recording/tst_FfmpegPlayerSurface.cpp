#include "core/recording/FfmpegLocator.h"
#include "core/recording/FfmpegPlayerSurface.h"

#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

using Ostrane::Core::FfmpegLocator;
using Ostrane::Core::FfmpegPlayerSurface;
using Ostrane::Platform::ShowFrame;
using namespace Qt::StringLiterals;

namespace {

constexpr int Fps = 30;

void StageFfmpeg(bool present)
{
    const QString dir = Tamrix::Test::StagedPackageDir(u"ffmpeg"_s);
    QFile::remove(dir + u"/ffmpeg"_s);
    if (present)
        QVERIFY(Tamrix::Test::StageComponentFile(u"ffmpeg"_s, u"ffmpeg"_s, Tamrix::Test::SystemFfmpeg(), true));
    else
        QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_s));
    FfmpegLocator::Invalidate();
}

QString Clip(const QString& name, double seconds, double tone)
{
    const QString path = Tamrix::Test::ScratchPath(name);
    if (!QFile::exists(path) && !Tamrix::Test::MakePatternClip(path, 320, 180, Fps, seconds, tone))
        return {};
    return path;
}

bool Init(FfmpegPlayerSurface& surface, const QString& clip, bool loop)
{
    QCoro::Task<bool> init = surface.InitAsync(clip, loop);
    return QCoro::waitFor(std::move(init));
}

ShowFrame Frame(const FfmpegPlayerSurface& surface, double pts, int gray)
{
    const QImage& bitmap = surface.Bitmap();
    return ShowFrame(QByteArray(qsizetype(bitmap.width()) * bitmap.height() * 4, char(gray)), pts);
}

int ScenarioMain(const QString& scenario)
{
    int argc = 1;
    char name[] = "tst_FfmpegPlayerSurface";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    if (scenario != u"no-server"_s)
        return 2;
    StageFfmpeg(true);
    Tamrix::Test::LogWatch log;
    FfmpegPlayerSurface surface(false);
    const bool ok = Init(surface, Clip(u"sound.mp4"_s, 5, 1000), false);
    Tamrix::Test::EmitLine(ok ? u"ok"_s : surface.LastError());
    for (const QString& line : log.Lines())
        Tamrix::Test::EmitLine(line);
    return 0;
}

} // namespace

class tst_FfmpegPlayerSurface : public QObject
{
    Q_OBJECT

private slots:
    void init() { StageFfmpeg(true); }
    void initRefusesWhatCannotPlay_data();
    void initRefusesWhatCannotPlay();
    void logsTheOpeningLine_data();
    void logsTheOpeningLine();
    void aSoundClipWithoutADeviceLogsAndPlaysSilently();
    void anInProcessClipPlaysWithoutFfmpeg();
    void seekTargetsAreClamped_data();
    void seekTargetsAreClamped();
    void aSeekWhilePausedPlays();
    void playAfterTheEndRestartsAtZero();
    void loopingSeeksToZeroAndReanchors();
    void staleAndRepeatedFramesAreNotShown();
    void afterDisposeQueuedWorkDoesNothing();
    void theShownFrameMatchesTheClock_data();
    void theShownFrameMatchesTheClock();
};

void tst_FfmpegPlayerSurface::initRefusesWhatCannotPlay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("no component") << u"no-ffmpeg"_s << u"找不到 ffmpeg"_s;
    QTest::newRow("not a clip") << u"garbage"_s << u"这条录屏文件读不出画面信息"_s;
    QTest::newRow("pump does not start") << u"vanishing"_s << u"供帧进程没起来：ffmpeg 供帧进程启动失败："_s;
    QTest::newRow("no room for the bitmap") << u"huge"_s << u"位图创建失败："_s;
}

void tst_FfmpegPlayerSurface::initRefusesWhatCannotPlay()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QString clip = Clip(u"silent.mp4"_s, 5, 0);
    if (kind == u"no-ffmpeg"_s) {
        StageFfmpeg(false);
    } else if (kind == u"garbage"_s) {
        clip = Tamrix::Test::ScratchPath(u"garbage.mp4"_s);
        QVERIFY(Tamrix::Test::WriteOwnerFile(clip, "not a clip", false));
    } else if (kind == u"huge"_s) {
        // Probes as a picture of 99999 x 99999: 40 GB of bitmap.
        const QString dir = Tamrix::Test::StagedPackageDir(u"ffmpeg"_s);
        QFile::remove(dir + u"/ffmpeg"_s);
        Tamrix::Test::WriteScript(dir + u"/ffmpeg"_s,
                                  u"case \"$*\" in *-version*) exec '"_s + Tamrix::Test::SystemFfmpeg() +
                                      u"' \"$@\";; esac\n"
                                      u"echo '  Duration: 00:00:05.00, start: 0.000000' >&2\n"
                                      u"echo '  Stream #0:0: Video: h264, yuv420p, 99999x99999, 30 fps' >&2\n"
                                      u"exit 1"_s);
        QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_s));
        FfmpegLocator::Invalidate();
    } else {
        // Answers the locator and the probe, then is gone before the pump starts.
        const QString dir = Tamrix::Test::StagedPackageDir(u"ffmpeg"_s);
        QFile::remove(dir + u"/ffmpeg"_s);
        Tamrix::Test::WriteScript(dir + u"/ffmpeg"_s, u"case \"$*\" in *-i*) rm -f \"$0\";; esac\nexec '"_s +
                                                          Tamrix::Test::SystemFfmpeg() + u"' \"$@\""_s);
        QVERIFY(Tamrix::Test::StageComponent(u"ffmpeg"_s));
        FfmpegLocator::Invalidate();
    }
    FfmpegPlayerSurface surface(false);
    QVERIFY(!Init(surface, clip, false));
    QVERIFY2(surface.LastError().startsWith(error), qPrintable(surface.LastError()));
    surface.Play();
    QVERIFY(!surface.IsPlaying());
}

void tst_FfmpegPlayerSurface::logsTheOpeningLine_data()
{
    QTest::addColumn<double>("tone");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<QString>("line");
    QTest::newRow("sound") << 1000.0 << false << u"INFO 预览引擎: 320×180@30.00fps 5.00s 音频=开 循环=关"_s;
    QTest::newRow("none") << 0.0 << true << u"INFO 预览引擎: 320×180@30.00fps 5.00s 音频=无母带音轨 循环=开"_s;
}

void tst_FfmpegPlayerSurface::logsTheOpeningLine()
{
    QFETCH(double, tone);
    QFETCH(bool, loop);
    QFETCH(QString, line);
    Tamrix::Test::LogWatch log;
    FfmpegPlayerSurface surface(false);
    QVERIFY(Init(surface, Clip(tone > 0 ? u"sound.mp4"_s : u"silent.mp4"_s, 5, tone), loop));
    QVERIFY2(log.Lines().contains(line), qPrintable(log.Lines().join(u'\n')));
    QCOMPARE(surface.HasAudioPlayer(), tone > 0);
    QCOMPARE(surface.Bitmap().size(), QSize(320, 180));
    QCOMPARE(surface.Bitmap().format(), QImage::Format_ARGB32_Premultiplied);
}

void tst_FfmpegPlayerSurface::aSoundClipWithoutADeviceLogsAndPlaysSilently()
{
    const auto child = Tamrix::Test::RunScenario(u"no-server"_s, {{u"PULSE_SERVER"_s, u"unix:/nonexistent/pulse"_s}});
    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines.value(0), u"ok"_s);
    QVERIFY2(child.Lines.contains(u"INFO 预览引擎: 320×180@30.00fps 5.00s 音频=设备不可用 循环=关"_s),
             qPrintable(child.Lines.join(u'\n')));
    bool warned = false;
    for (const QString& line : child.Lines)
        warned = warned || line.startsWith(u"WARN 预览引擎: 出声设备打不开，本轮无声——err="_s);
    QVERIFY(warned);
}

void tst_FfmpegPlayerSurface::anInProcessClipPlaysWithoutFfmpeg()
{
    const QString clip = Clip(u"sound.mp4"_s, 5, 1000);
    StageFfmpeg(false);
    FfmpegPlayerSurface surface(true);
    QVERIFY2(Init(surface, clip, false), qPrintable(surface.LastError()));
    QSignalSpy presented(&surface, &FfmpegPlayerSurface::FramePresented);
    surface.Play();
    QTRY_VERIFY_WITH_TIMEOUT(surface.FramesPresented() >= 10, 20000);
    QVERIFY(Tamrix::Test::PatternFrameIndex(surface.Bitmap()) >= 0);
}

void tst_FfmpegPlayerSurface::seekTargetsAreClamped_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("inProcess");
    QTest::newRow("past the end") << 5.0 << qint64(60000) << qint64(4950) << false;
    QTest::newRow("negative") << 5.0 << qint64(-3000) << qint64(0) << false;
    // The ffmpeg probe refuses clips this short; the in-process reader takes them.
    QTest::newRow("under 50 ms") << 0.03 << qint64(20) << qint64(0) << true;
}

void tst_FfmpegPlayerSurface::seekTargetsAreClamped()
{
    QFETCH(double, seconds);
    QFETCH(qint64, ms);
    QFETCH(qint64, expected);
    QFETCH(bool, inProcess);
    FfmpegPlayerSurface surface(inProcess);
    const QString clip = Clip(QStringLiteral("clip-%1.mp4").arg(seconds), seconds, 0);
    QVERIFY2(Init(surface, clip, false), qPrintable(surface.LastError()));
    if (seconds < 0.05)
        QVERIFY2(surface.Duration() < 0.05, qPrintable(QString::number(surface.Duration())));
    surface.SeekTo(ms);
    QVERIFY(surface.IsPlaying());
    surface.Pause();
    QVERIFY2(surface.GetTimeMs() >= expected,
             qPrintable(QStringLiteral("%1 of %2").arg(surface.GetTimeMs()).arg(surface.Duration())));
    QVERIFY2(surface.GetTimeMs() <= expected + 400, qPrintable(QString::number(surface.GetTimeMs())));
}

void tst_FfmpegPlayerSurface::aSeekWhilePausedPlays()
{
    FfmpegPlayerSurface surface(false);
    QVERIFY(Init(surface, Clip(u"silent.mp4"_s, 5, 0), false));
    QVERIFY(!surface.IsPlaying());
    QCOMPARE(surface.GetTimeMs(), 0);
    surface.SeekTo(2000);
    QVERIFY(surface.IsPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(surface.LastPresentedTime() >= 2.0, 20000);
    QVERIFY(surface.LastPresentedTime() < 3.0);
}

void tst_FfmpegPlayerSurface::playAfterTheEndRestartsAtZero()
{
    FfmpegPlayerSurface surface(false);
    QVERIFY(Init(surface, Clip(u"silent.mp4"_s, 5, 0), false));
    surface.SeekTo(4700);
    QTRY_VERIFY_WITH_TIMEOUT(!surface.IsPlaying(), 20000);
    QCOMPARE(surface.GetTimeMs(), 5000);
    // Clamped too: the clock stands at the end.
    QCOMPARE(surface.GetTimeMs(), 5000);
    surface.Play();
    QVERIFY(surface.IsPlaying());
    QVERIFY(surface.GetTimeMs() < 500);
    QTRY_VERIFY_WITH_TIMEOUT(surface.FramesPresented() > 0 && surface.LastPresentedTime() < 1.0, 20000);
}

void tst_FfmpegPlayerSurface::loopingSeeksToZeroAndReanchors()
{
    Tamrix::Test::LogWatch log;
    FfmpegPlayerSurface surface(false);
    QVERIFY(Init(surface, Clip(u"sound.mp4"_s, 5, 1000), true));
    surface.SeekTo(4800);
    const qint64 generation = surface.SeekGeneration();
    // At the first frame after the loop the clock stands at that frame's time.
    std::optional<double> drift;
    connect(&surface, &FfmpegPlayerSurface::FramePresented, this, [&] {
        if (!drift && surface.SeekGeneration() > generation)
            drift = double(surface.GetTimeMs()) / 1000.0 - surface.LastPresentedTime();
    });
    QTRY_VERIFY_WITH_TIMEOUT(drift.has_value(), 20000);
    QVERIFY(surface.IsPlaying());
    QVERIFY(surface.LastPresentedTime() < 1.0);
    QVERIFY2(std::abs(*drift) < 0.1, qPrintable(QString::number(*drift)));
    QVERIFY(surface.HasAudioPlayer());
    QCOMPARE(log.Messages(u"WARN"_s).filter(u"音频对齐失败"_s), QStringList());
    QVERIFY(log.Messages(u"INFO"_s).filter(u"预览引擎: 首帧 0."_s).size() >= 1);
}

void tst_FfmpegPlayerSurface::staleAndRepeatedFramesAreNotShown()
{
    FfmpegPlayerSurface surface(false);
    QVERIFY(Init(surface, Clip(u"silent.mp4"_s, 5, 0), false));
    const qint64 before = surface.SeekGeneration();
    surface.SeekTo(1000);
    surface.Pause();
    const qint64 shown = surface.FramesPresented();
    ShowFrame stale = Frame(surface, 3.0, 77);
    surface.Present(stale, before);
    QCOMPARE(surface.FramesPresented(), shown);
    QVERIFY(qRed(surface.Bitmap().pixel(10, 10)) != 77);
    ShowFrame current = Frame(surface, 7.5, 55);
    surface.Present(current, surface.SeekGeneration());
    QCOMPARE(surface.FramesPresented(), shown + 1);
    QCOMPARE(qRed(surface.Bitmap().pixel(10, 10)), 55);
    ShowFrame again = Frame(surface, 7.5, 99);
    surface.Present(again, surface.SeekGeneration());
    QCOMPARE(surface.FramesPresented(), shown + 1);
    QCOMPARE(qRed(surface.Bitmap().pixel(10, 10)), 55);
}

void tst_FfmpegPlayerSurface::afterDisposeQueuedWorkDoesNothing()
{
    FfmpegPlayerSurface surface(false);
    QVERIFY(Init(surface, Clip(u"sound.mp4"_s, 5, 1000), true));
    surface.Play();
    QTRY_VERIFY_WITH_TIMEOUT(surface.FramesPresented() > 3, 20000);
    surface.Dispose();
    const qint64 shown = surface.FramesPresented();
    ShowFrame frame(QByteArray(16, '\0'), 9.0);
    surface.Present(frame, surface.SeekGeneration());
    surface.HandleEof();
    surface.Play();
    surface.SeekTo(1000);
    QCOMPARE(surface.FramesPresented(), shown);
    QVERIFY(!surface.IsPlaying());
    QVERIFY(surface.Bitmap().isNull());
    // What the pacing thread posted before the end finds nothing to do.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(surface.FramesPresented(), shown);
}

void tst_FfmpegPlayerSurface::theShownFrameMatchesTheClock_data()
{
    QTest::addColumn<bool>("inProcess");
    QTest::newRow("ffmpeg") << false;
    QTest::newRow("in-process") << true;
}

void tst_FfmpegPlayerSurface::theShownFrameMatchesTheClock()
{
    QFETCH(bool, inProcess);
    FfmpegPlayerSurface surface(inProcess);
    QVERIFY(Init(surface, Clip(u"sound.mp4"_s, 5, 1000), false));
    int samples = 0;
    int matching = 0;
    int wrongPicture = 0;
    connect(&surface, &FfmpegPlayerSurface::FramePresented, this, [&] {
        const int index = Tamrix::Test::PatternFrameIndex(surface.Bitmap());
        if (index != int(std::lround(surface.LastPresentedTime() * Fps)))
            ++wrongPicture;
        const double clockFrames = double(surface.GetTimeMs()) / 1000.0 * Fps;
        ++samples;
        if (std::abs(index - clockFrames) <= 1.0)
            ++matching;
    });
    surface.SeekTo(1000);
    // One UI turn comes late, as on a loaded machine: the frames posted
    // meanwhile are past by then, and only the newest may be shown.
    QTimer::singleShot(700, this, [] { QThread::msleep(250); });
    QTRY_VERIFY_WITH_TIMEOUT(samples >= 60, 30000);
    surface.Dispose();
    QCOMPARE(wrongPicture, 0);
    // The UI thread of a loaded machine may be late now and then.
    QVERIFY2(matching >= samples * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(matching).arg(samples)));
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_FfmpegPlayerSurface, ScenarioMain)

#include "tst_FfmpegPlayerSurface.moc"
