// Frames a recording really delivers: the ffmpeg engine and the in-process
// engine each record the pattern window for 10 s with split sound tracks,
// and a plain x11grab run with the same size, rate and encoder arguments
// records it too. The in-process grab's cost per frame is printed against
// the frame interval. A frame
// counts when its pattern clock differs from the frame before, so copies made
// to keep the rate do not count. Run on the harness's X server with a sound
// server and a 1920x1080 screen:
//   TAMRIX_TEST_SCREEN=1920x1080x24 tests/support/run-test --x11 --pulse -- build/bench/bench_RecordThroughput
#include "base/logging/AppLogger.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/RecordPresets.h"
#include "core/recording/RecordingSession.h"
#include "core/recording/WindowsRecordingSession.h"
#include "platform/media/NativeRecordingCapture.h"
#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/PatternWindow.h"
#include "support/ToneLevel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <optional>

using Ostrane::Core::AudioLayout;
using Ostrane::Core::FfmpegLocator;
using Ostrane::Core::IRecordingSession;
using Ostrane::Core::QualityProfile;
using Ostrane::Core::QualityProfiles;
using Ostrane::Core::RecordingOptions;
using Ostrane::Core::RecordingSession;
using Ostrane::Core::RecordPresets;
using Ostrane::Core::WindowsRecordingSession;
using Ostrane::Platform::NativeRecordingCapture;
using Tamrix::Test::PatternWindow;

namespace {

constexpr int RecordSeconds = 10;
// Frames are read back at this width: the clock's squares stay whole.
constexpr int ReadWidth = 320;

struct Case
{
    QSize Size;
    QString PresetId;
};

struct Delivered
{
    int Frames = 0;
    int Distinct = 0;
    // The pattern clocks of the first and the last frame that show one.
    std::optional<quint32> First;
    std::optional<quint32> Last;
};

// The pattern clock just before Start and just before Stop: the window
// cannot repaint while either call blocks the event loop.
struct Wall
{
    quint32 Start = 0;
    quint32 Stop = 0;
};

void Wait(int ms)
{
    QEventLoop loop;
    // Precise: a coarse timer may end the wait up to 5 % early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Decodes the video track at ReadWidth and counts the frames whose clock
// changed; one frame is in memory at a time.
Delivered CountDelivered(const QString& file, const QSize& size)
{
    const QSize read(ReadWidth, std::max(2, (ReadWidth * size.height() / size.width()) & ~1));
    QProcess decoder;
    decoder.setStandardErrorFile(QProcess::nullDevice());
    decoder.start(Tamrix::Test::SystemFfmpeg(),
                  {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                   QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
                   QStringLiteral("scale=%1:%2:flags=neighbor").arg(read.width()).arg(read.height()),
                   QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("rgb24"), QStringLiteral("-")});
    const qsizetype frameBytes = qsizetype(read.width()) * read.height() * 3;
    Delivered delivered;
    std::optional<quint32> previous;
    QByteArray pending;
    const auto consume = [&] {
        pending += decoder.readAllStandardOutput();
        qsizetype at = 0;
        for (; at + frameBytes <= pending.size(); at += frameBytes) {
            const QImage frame(reinterpret_cast<const uchar*>(pending.constData() + at), read.width(), read.height(),
                               read.width() * 3, QImage::Format_RGB888);
            ++delivered.Frames;
            const std::optional<quint32> clock = PatternWindow::ReadClock(frame, QRectF(QPointF(0, 0), read));
            if (clock && clock != previous)
                ++delivered.Distinct;
            if (clock) {
                previous = clock;
                if (!delivered.First)
                    delivered.First = clock;
                delivered.Last = clock;
            }
        }
        pending.remove(0, at);
    };
    while (decoder.state() != QProcess::NotRunning || decoder.bytesAvailable() > 0) {
        if (!decoder.waitForReadyRead(30'000) && decoder.state() != QProcess::NotRunning)
            break;
        consume();
    }
    consume();
    return delivered;
}

QString RecordWithEngine(IRecordingSession& session, Wall& wall, QTextStream& out)
{
    double recorded = 0;
    QObject::connect(
        &session, &IRecordingSession::Completed, &session,
        [&recorded](const QString&, double seconds) { recorded = seconds; }, Qt::DirectConnection);
    QString error;
    // The window repaints after the last engine's Stop held the loop.
    Wait(100);
    wall.Start = PatternWindow::ClockNow();
    if (!session.Start(error)) {
        out << "  the engine did not start: " << error << '\n';
        return {};
    }
    Wait(RecordSeconds * 1000);
    wall.Stop = PatternWindow::ClockNow();
    session.Stop();
    out << "  " << (session.Engine() == Ostrane::Core::RecordEngine::Ffmpeg ? "ffmpeg engine" : "in-process")
        << " recorded " << QString::number(recorded, 'f', 2) << " s\n";
    return session.MasterMp4Path();
}

// The in-process grab of one frame (read, cursor, scale), averaged.
double GrabMsPerFrame(const RecordingOptions& options, const QualityProfile& profile)
{
    constexpr int Rounds = 200;
    const QSize output = QualityProfiles::ScaledDims(profile, options.Region.width(), options.Region.height());
    NativeRecordingCapture capture(options.Region, output.width(), output.height());
    capture.Capture(true);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rounds; ++i)
        capture.Capture(true);
    return double(timer.nsecsElapsed()) / 1e6 / Rounds;
}

QString RecordPlain(const RecordingOptions& options, const QualityProfile& profile, const QString& folder)
{
    const QString output = folder + QStringLiteral("/plain.ts");
    QStringList arguments = RecordingSession::BuildArgs(options, profile, QRect(QPoint(0, 0), options.Region.size()),
                                                        qEnvironmentVariable("DISPLAY"), {}, output)
                                .List();
    // Run for the same time: a limit in front of the output file.
    arguments.insert(arguments.size() - 1, QStringLiteral("-t"));
    arguments.insert(arguments.size() - 1, QString::number(RecordSeconds));
    QProcess plain;
    plain.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The pattern window keeps drawing while ffmpeg runs.
    QEventLoop loop;
    QObject::connect(&plain, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&plain, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    plain.start(Tamrix::Test::SystemFfmpeg(), arguments);
    loop.exec();
    return plain.exitCode() == 0 ? output : QString();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    if (Tamrix::Test::SystemFfmpeg().isEmpty() ||
        !Tamrix::Test::StageComponentFile(QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg"),
                                          Tamrix::Test::SystemFfmpeg())) {
        out << "Debian's ffmpeg is missing: run scripts/setup\n";
        return 1;
    }
    FfmpegLocator::Invalidate();
    Tamrix::Test::EnsureHarnessSoundDevices();
    QTemporaryDir scratch;

    out << "recording " << RecordSeconds << " s of the pattern window, split sound tracks\n";
    for (const Case& test :
         {Case{QSize(1920, 1080), QStringLiteral("HighFps")}, Case{QSize(1000, 600), QStringLiteral("Standard")}}) {
        PatternWindow window(QRect(QPoint(0, 0), test.Size));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            out << "the pattern window did not show\n";
            return 1;
        }
        RecordingOptions options;
        options.PresetId = test.PresetId;
        options.Audio = AudioLayout::Split;
        options.DrawMouse = false;
        options.Region = QRect(QPoint(0, 0), test.Size);
        const QualityProfile profile = RecordPresets::Resolve(test.PresetId).ToProfile();
        const int requested = profile.Fps * RecordSeconds;
        out << test.Size.width() << 'x' << test.Size.height() << " at " << profile.Fps << " fps (" << test.PresetId
            << ")\n";

        RecordingSession ffmpegSession(options);
        Wall engineWall;
        const QString engineFile = RecordWithEngine(ffmpegSession, engineWall, out);
        WindowsRecordingSession nativeSession(options);
        const qsizetype logged = Ostrane::Core::AppLogger::GetSnapshot().size();
        Wall nativeWall;
        const QString nativeFile = RecordWithEngine(nativeSession, nativeWall, out);
        // The writer's and the engine's closing lines: where the time went and what was left out.
        for (const auto& entry : Ostrane::Core::AppLogger::GetSnapshot().mid(logged))
            if (entry.Message.startsWith(QStringLiteral("Windows 录制：完成")) ||
                entry.Message.startsWith(QStringLiteral("WindowsMp4Writer: ")))
                out << "  " << entry.Message << '\n';
        const QString plainFile = RecordPlain(options, profile, scratch.path());
        if (engineFile.isEmpty() || nativeFile.isEmpty() || plainFile.isEmpty()) {
            out << "  a recording failed (engine: " << engineFile << ", in-process: " << nativeFile
                << ", plain: " << plainFile << ")\n";
            return 1;
        }
        const Delivered plain = CountDelivered(plainFile, test.Size);
        const auto row = [&](const char* name, const Delivered& delivered) {
            out << "  " << name << delivered.Distinct << " delivered of " << delivered.Frames << " frames, requested "
                << requested << " (" << QString::number(100.0 * delivered.Distinct / requested, 'f', 1) << " %)\n";
        };
        const auto ratio = [&](const char* name, const Delivered& delivered) {
            out << "  " << name << " / plain: "
                << QString::number(plain.Distinct > 0 ? double(delivered.Distinct) / plain.Distinct : 0.0, 'f', 3)
                << " (target >= 0.98)\n";
        };
        // What the master misses of the time between Start and Stop.
        const auto lost = [&](const char* name, const Delivered& delivered, const Wall& wall) {
            if (!delivered.First || !delivered.Last)
                return;
            out << "  " << name << " first frame " << qint32(*delivered.First - wall.Start)
                << " ms after Start, last frame " << qint32(wall.Stop - *delivered.Last) << " ms before Stop\n";
        };
        const Delivered engine = CountDelivered(engineFile, test.Size);
        const Delivered native = CountDelivered(nativeFile, test.Size);
        lost("ffmpeg engine:", engine, engineWall);
        lost("in-process:   ", native, nativeWall);
        row("ffmpeg engine: ", engine);
        row("in-process:    ", native);
        row("plain:         ", plain);
        ratio("ffmpeg engine", engine);
        ratio("in-process", native);
        out << "  in-process grab: " << QString::number(GrabMsPerFrame(options, profile), 'f', 2)
            << " ms per frame, frame interval " << QString::number(1000.0 / profile.Fps, 'f', 2) << " ms\n";
        out.flush();
    }
    return 0;
}
