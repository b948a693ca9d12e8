#include "core/recording/FfmpegProcess.h"

#include "base/logging/LogPrivacy.h"

#include "support/FfmpegFixtures.h"
#include "support/ProcState.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using Ostrane::Core::DdaOutput;
using Ostrane::Core::FfmpegProcess;
using Ostrane::Core::LogPrivacy;
using Ostrane::Core::MasterInfo;
using Ostrane::Core::MotionProbe;
using Ostrane::Platform::ProcessArguments;
using Tamrix::Test::ScratchPath;
using Tamrix::Test::WriteScript;

namespace {

qint64 ReadPid(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().trimmed().toLongLong();
}

} // namespace

class tst_FfmpegProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stderrTailKeepsTheLastCharacters();
    void anExitNobodyAskedForIsReportedOnce_data();
    void anExitNobodyAskedForIsReportedOnce();
    void aHandlerMayDeleteTheProcess();
    void gracefulStopLetsFfmpegFinishItsFile();
    void aChildThatIgnoresQIsKilledWithItsGroup();
    void killFastReportsNoExit();
    void waitForOutputTimeFollowsTheProgress_data();
    void waitForOutputTimeFollowsTheProgress();
    void startThrowsWhenTheProgramCannotLaunch();
    void runProbePrefersStandardError_data();
    void runProbePrefersStandardError();
    void probesPastTheirLimitFail();
    void motionOfRealClips_data();
    void motionOfRealClips();
    void masterInfoOfRealFiles();
    void ddaOutputsRunNoProcessOnX11();
    void pickDdaOutputBySize_data();
    void pickDdaOutputBySize();

private:
    QString m_ffmpeg;
};

void tst_FfmpegProcess::initTestCase()
{
    m_ffmpeg = Tamrix::Test::SystemFfmpeg();
    QVERIFY2(!m_ffmpeg.isEmpty(), "Debian's ffmpeg is missing: run scripts/setup");
}

void tst_FfmpegProcess::stderrTailKeepsTheLastCharacters()
{
    // 1000 lines of 18 digits, each stored with CR LF: 20000 characters.
    const QString fake = WriteScript(ScratchPath(u"chatty-ffmpeg"_qs),
                                     u"i=0\nwhile [ $i -lt 1000 ]; do printf '%018d\\n' $i >&2; i=$((i+1)); done"_qs);
    QString written;
    for (int i = 0; i < 1000; ++i)
        written += QStringLiteral("%1\r\n").arg(i, 18, 10, QLatin1Char('0'));
    QCOMPARE(written.size(), 20000);

    const Tamrix::Test::LogWatch log;
    const auto process = FfmpegProcess::Start(fake, ProcessArguments().Add(u"-i"_qs).AddQuoted(u"a b.ts"_qs));
    QSignalSpy exited(process.get(), &FfmpegProcess::UnexpectedExited);
    QVERIFY(exited.wait(30000));
    QCOMPARE(process->StderrTail().size(), FfmpegProcess::StderrTailLimit);
    QCOMPARE(process->StderrTail(), written.right(FfmpegProcess::StderrTailLimit));
    // The log keeps the quoted text form, redacted like every log line.
    QVERIFY(log.Contains(u"INFO"_qs, LogPrivacy::Redact(u"FfmpegProcess.Start: "_qs + fake + u" -i \"a b.ts\""_qs)));
}

void tst_FfmpegProcess::anExitNobodyAskedForIsReportedOnce_data()
{
    QTest::addColumn<int>("lifeSeconds");
    QTest::addColumn<bool>("early");
    QTest::newRow("dies after 1 s") << 1 << true;
    QTest::newRow("dies after 3 s") << 3 << false;
}

void tst_FfmpegProcess::anExitNobodyAskedForIsReportedOnce()
{
    QFETCH(int, lifeSeconds);
    QFETCH(bool, early);
    const QString fake = WriteScript(ScratchPath(u"dying-ffmpeg"_qs), u"sleep \"$1\"\nexit 1"_qs);
    const auto process = FfmpegProcess::Start(fake, ProcessArguments().Add(QString::number(lifeSeconds)));
    QSignalSpy exited(process.get(), &FfmpegProcess::UnexpectedExited);
    QVERIFY(exited.wait(30000));
    QCOMPARE(exited.size(), 1);
    QCOMPARE(exited.first().first().toBool(), early);
    process->GracefulStop(1000);
    process->KillFast();
    process->Dispose();
    QCOMPARE(exited.size(), 1);
}

void tst_FfmpegProcess::aHandlerMayDeleteTheProcess()
{
    const QString fake = WriteScript(ScratchPath(u"failing-ffmpeg"_qs), u"echo 'Invalid argument' >&2\nexit 1"_qs);
    auto process = FfmpegProcess::Start(fake, {});
    QSignalSpy destroyed(process.get(), &QObject::destroyed);
    connect(process.get(), &FfmpegProcess::UnexpectedExited, this, [&process] { process.reset(); });
    QVERIFY(destroyed.wait(30000));
    QVERIFY(!process);
}

void tst_FfmpegProcess::gracefulStopLetsFfmpegFinishItsFile()
{
    const QString output = ScratchPath(u"graceful.mp4"_qs);
    ProcessArguments arguments;
    arguments.Add({u"-hide_banner"_qs, u"-progress"_qs, u"pipe:2"_qs, u"-re"_qs, u"-f"_qs, u"lavfi"_qs, u"-i"_qs})
        .AddQuoted(u"testsrc2=size=64x48:rate=10"_qs)
        .Add({u"-c:v"_qs, u"libx264"_qs, u"-preset"_qs, u"ultrafast"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs, u"-y"_qs})
        .AddQuoted(output);
    const auto process = FfmpegProcess::Start(m_ffmpeg, arguments);
    QSignalSpy exited(process.get(), &FfmpegProcess::UnexpectedExited);
    // The output file exists before the first frame; a stop that early
    // leaves a file without a stream. The progress report counts frames.
    static const QRegularExpression encoding(u"frame=[1-9]"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(process->StderrTail().contains(encoding), 60000);
    process->GracefulStop(30000);
    QCOMPARE(exited.size(), 0);
    // A killed ffmpeg leaves an MP4 without its index: no picture size.
    const MasterInfo info = FfmpegProcess::ProbeMasterInfo(m_ffmpeg, output);
    QCOMPARE(info.Width, 64);
    QCOMPARE(info.Height, 48);
    QVERIFY(!process->StderrTail().isEmpty());
}

void tst_FfmpegProcess::aChildThatIgnoresQIsKilledWithItsGroup()
{
    const QString pidFile = ScratchPath(u"stubborn.pid"_qs);
    const QString fake = WriteScript(ScratchPath(u"stubborn-ffmpeg"_qs), u"sleep 60 &\necho $! > \"$1\"\nwait"_qs);
    const auto process = FfmpegProcess::Start(fake, ProcessArguments().Add(pidFile));
    QSignalSpy exited(process.get(), &FfmpegProcess::UnexpectedExited);
    QTRY_VERIFY_WITH_TIMEOUT(QFile(pidFile).size() > 0, 30000);
    const qint64 grandchild = ReadPid(pidFile);
    QVERIFY(grandchild > 1);
    process->GracefulStop(300);
    QVERIFY(!ProcState::IsAlive(process->ProcessId()));
    QTRY_VERIFY_WITH_TIMEOUT(!ProcState::IsAlive(grandchild), 30000);
    QCOMPARE(exited.size(), 0);
}

void tst_FfmpegProcess::killFastReportsNoExit()
{
    const QString fake = WriteScript(ScratchPath(u"long-ffmpeg"_qs), u"exec sleep 60"_qs);
    const auto process = FfmpegProcess::Start(fake, {});
    QSignalSpy exited(process.get(), &FfmpegProcess::UnexpectedExited);
    auto* child = process->findChild<QProcess*>();
    QVERIFY(child);
    QSignalSpy finished(child, &QProcess::finished);
    process->KillFast();
    QVERIFY(finished.wait(30000));
    QCOMPARE(exited.size(), 0);
}

void tst_FfmpegProcess::waitForOutputTimeFollowsTheProgress_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("stallLimitMs");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<qint64>("outTimeUs");
    QTest::addColumn<bool>("exitReported");
    const QString block = u"printf 'frame=1\nout_time_us=%s\nprogress=continue\n' "_qs;
    QTest::newRow("reaches the time") << block + u"N/A\n"_qs + block + u"200000\n"_qs + block +
                                             u"500000\nexec sleep 60"_qs
                                      << 30000 << true << qint64(500000) << false;
    QTest::newRow("exits before") << block + u"200000\nexit 0"_qs << 30000 << false << qint64(200000) << true;
    QTest::newRow("stands still") << block + u"200000\nexec sleep 60"_qs << 300 << false << qint64(200000) << false;
    QTest::newRow("never writes") << u"exec sleep 60"_qs << 300 << false << qint64(-1) << false;
}

void tst_FfmpegProcess::waitForOutputTimeFollowsTheProgress()
{
    QFETCH(QString, script);
    QFETCH(int, stallLimitMs);
    QFETCH(bool, reached);
    QFETCH(qint64, outTimeUs);
    QFETCH(bool, exitReported);
    const auto process = FfmpegProcess::Start(WriteScript(ScratchPath(u"progress-ffmpeg"_qs), script), {});
    QCOMPARE(process->WaitForOutputTime(400000, stallLimitMs), reached);
    QCOMPARE(process->OutputTimeUs(), outTimeUs);
    QCOMPARE(process->ExitReported(), exitReported);
    process->KillFast();
}

void tst_FfmpegProcess::startThrowsWhenTheProgramCannotLaunch()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, FfmpegProcess::Start(ScratchPath(u"no-ffmpeg-here"_qs), {}));
}

void tst_FfmpegProcess::runProbePrefersStandardError_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("probeOutput");
    QTest::addColumn<QString>("collected");
    QTest::newRow("both") << u"echo out\nprintf 'a\\nb\\r\\n' >&2"_qs << u"a\nb\r\n"_qs << u"a\r\nb\r\n"_qs;
    QTest::newRow("standard output only") << u"echo out\nexit 3"_qs << u"out\n"_qs << QString();
}

void tst_FfmpegProcess::runProbePrefersStandardError()
{
    QFETCH(QString, body);
    QFETCH(QString, probeOutput);
    QFETCH(QString, collected);
    const QString fake = WriteScript(ScratchPath(u"probe-ffmpeg"_qs), body);
    QString output;
    QVERIFY(FfmpegProcess::RunProbe(fake, {}, output, 30000));
    QCOMPARE(output, probeOutput);
    QString stderrText;
    QVERIFY(FfmpegProcess::RunCollectStderr(fake, {}, 30000, stderrText));
    QCOMPARE(stderrText, collected);
}

void tst_FfmpegProcess::probesPastTheirLimitFail()
{
    const QString hang = WriteScript(ScratchPath(u"hung-ffmpeg"_qs), u"echo started >&2\nexec sleep 60"_qs);
    QString output = u"stale"_qs;
    QVERIFY(!FfmpegProcess::RunProbe(hang, {}, output, 300));
    QVERIFY(output.isEmpty());
    QVERIFY(!FfmpegProcess::RunCollectStderr(hang, {}, 300, output));
    QVERIFY(output.isEmpty());
    QCOMPARE(FfmpegProcess::ProbeMotionFrames(hang, ScratchPath(u"any.mp4"_qs), 300), (MotionProbe{0.0, -1, 0}));
    QVERIFY(!FfmpegProcess::RunProbe(ScratchPath(u"absent"_qs), {}, output, 300));
    QCOMPARE(FfmpegProcess::ProbeMasterInfo(ScratchPath(u"absent"_qs), ScratchPath(u"any.mp4"_qs)), MasterInfo{});
}

void tst_FfmpegProcess::motionOfRealClips_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<int>("frames");
    QTest::newRow("moving testsrc2") << QStringList{u"testsrc2=size=64x48:rate=10:duration=1"_qs, u"scroll=h=0.05"_qs}
                                     << true << 10;
    QTest::newRow("still colour") << QStringList{u"color=c=blue:size=64x48:rate=10:duration=1"_qs, u"null"_qs} << false
                                  << 10;
    QTest::newRow("one frame") << QStringList{u"testsrc2=size=64x48:rate=10:duration=0.1"_qs, u"null"_qs} << false << 1;
}

void tst_FfmpegProcess::motionOfRealClips()
{
    QFETCH(QStringList, source);
    QFETCH(bool, moves);
    QFETCH(int, frames);
    // A name that needs quoting in a command text, and that starts with a dash.
    const QString clip = ScratchPath(u"-it's a \"clip\".mp4"_qs);
    QVERIFY(Tamrix::Test::RunSystemFfmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, source.at(0), u"-vf"_qs, source.at(1),
                                           u"-c:v"_qs, u"libx264"_qs, u"-preset"_qs, u"ultrafast"_qs, u"-pix_fmt"_qs,
                                           u"yuv420p"_qs, u"file:"_qs + clip}));
    const MotionProbe motion = FfmpegProcess::ProbeMotionFrames(m_ffmpeg, clip, 30000);
    QCOMPARE(motion.FrameCount, frames);
    if (moves) {
        QVERIFY2(motion.ChangedFrames > 0, qPrintable(QString::number(motion.ChangedFrames)));
        QVERIFY(motion.PeakDifference > 2.0);
    } else {
        QCOMPARE(motion, (MotionProbe{0.0, 0, frames}));
    }
}

void tst_FfmpegProcess::masterInfoOfRealFiles()
{
    const QString master = ScratchPath(u"master 1.mp4"_qs);
    QVERIFY(Tamrix::Test::MakeTestClip(master, 2));
    const MasterInfo video = FfmpegProcess::ProbeMasterInfo(m_ffmpeg, master);
    QCOMPARE(video.Width, 64);
    QCOMPARE(video.Height, 48);
    QVERIFY2(qAbs(video.DurationSec - 2.0) < 0.05, qPrintable(QString::number(video.DurationSec)));

    const QString sound = ScratchPath(u"sound only.m4a"_qs);
    QVERIFY(Tamrix::Test::RunSystemFfmpeg(
        {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=frequency=440:duration=1"_qs, u"-c:a"_qs, u"aac"_qs, sound}));
    const MasterInfo audio = FfmpegProcess::ProbeMasterInfo(m_ffmpeg, sound);
    QCOMPARE(audio.Width, 0);
    QCOMPARE(audio.Height, 0);
    QVERIFY2(qAbs(audio.DurationSec - 1.0) < 0.1, qPrintable(QString::number(audio.DurationSec)));
}

void tst_FfmpegProcess::ddaOutputsRunNoProcessOnX11()
{
    const QString runs = ScratchPath(u"dda-runs"_qs);
    const QString fake = WriteScript(ScratchPath(u"counting-ffmpeg"_qs), u"echo run >> '"_qs + runs + u"'"_qs);
    QVERIFY(FfmpegProcess::DdaOutputs(fake, true).isEmpty());
    QVERIFY(FfmpegProcess::DdaOutputs(fake, false).isEmpty());
    QString reason;
    QCOMPARE(FfmpegProcess::PickDdaOutput(fake, 1920, 1080, reason), -1);
    QCOMPARE(reason, QStringLiteral("ddagrab 一个输出都打不开"));
    FfmpegProcess::InvalidateDdaCache();
    QVERIFY(FfmpegProcess::DdaOutputs(fake, false).isEmpty());
    QVERIFY(!QFile::exists(runs));
    QCOMPARE((DdaOutput{0, 1920, 1080}).ToString(), u"DdaOutput { Idx = 0, Width = 1920, Height = 1080 }"_qs);
}

void tst_FfmpegProcess::pickDdaOutputBySize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("reason");
    const QString candidates = QStringLiteral("（候选 0=1920x1080, 1=1920x1080, 2=2560x1440）");
    QTest::newRow("two of the size") << 1920 << 1080 << -1
                                     << QStringLiteral("2 块输出同为 1920x1080，按尺寸无法唯一确定") + candidates;
    QTest::newRow("one of the size") << 2560 << 1440 << 2
                                     << QStringLiteral("选区屏 2560x1440 → output_idx=2") + candidates;
    QTest::newRow("none of the size") << 1280 << 720 << -1 << QStringLiteral("没有 1280x720 的输出") + candidates;
}

void tst_FfmpegProcess::pickDdaOutputBySize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, index);
    QFETCH(QString, reason);
    const QList<DdaOutput> outputs{{0, 1920, 1080}, {1, 1920, 1080}, {2, 2560, 1440}};
    QString given;
    QCOMPARE(FfmpegProcess::PickDdaOutput(outputs, width, height, given), index);
    QCOMPARE(given, reason);
}

QTEST_GUILESS_MAIN(tst_FfmpegProcess)
#include "tst_FfmpegProcess.moc"
