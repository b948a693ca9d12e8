#include "core/recording/ExportService.h"

#include "core/recording/FfmpegLocator.h"

#include "support/AnimationProbe.h"
#include "support/ComponentStaging.h"
#include "support/FfmpegFixtures.h"
#include "support/ProcState.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <clocale>
#include <stop_token>
#include <vector>

using Ostrane::Core::ExportProgress;
using Ostrane::Core::ExportService;
using Ostrane::Core::FfmpegLocator;
using Ostrane::Core::QualityProfile;
using Ostrane::Core::RecordFormat;
using Ostrane::Platform::ProcessArguments;
using Tamrix::Test::ScratchPath;

namespace {

QualityProfile Profile(int fps, qint64 bitsPerSecond = 6'000'000)
{
    QualityProfile profile;
    profile.Fps = fps;
    profile.ApproxVideoBitsPerSec = bitsPerSecond;
    profile.RateArgs = QStringLiteral("-b:v 6000k -maxrate 9000k -bufsize 12000k");
    return profile;
}

QString Args(RecordFormat format, bool burn, const QualityProfile& profile, double duration)
{
    return ExportService::BuildFormatArgs(format, burn, profile, duration).Text();
}

void StageFfmpeg(bool present)
{
    const QString dir = Tamrix::Test::StagedPackageDir(QStringLiteral("ffmpeg"));
    QFile::remove(dir + QStringLiteral("/ffmpeg"));
    if (present)
        QVERIFY(Tamrix::Test::StageComponentFile(QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg"),
                                                 Tamrix::Test::SystemFfmpeg(), true));
    else
        QVERIFY(QDir().mkpath(dir) && Tamrix::Test::StageComponent(QStringLiteral("ffmpeg")));
    FfmpegLocator::Invalidate();
}

struct Run
{
    std::optional<QString> Result;
    std::vector<double> Reports;
};

Run RunScript(const QString& body, double duration, std::stop_source* stop = nullptr, double stopAt = 2)
{
    static int serial = 0;
    const QString script =
        Tamrix::Test::WriteScript(ScratchPath(QStringLiteral("fake-ffmpeg-%1.sh").arg(++serial)), body);
    Run run;
    QObject context;
    std::stop_source own;
    std::stop_source& source = stop ? *stop : own;
    const ExportProgress progress(&context, [&](double p) {
        run.Reports.push_back(p);
        if (p >= stopAt)
            source.request_stop();
    });
    QCoro::Task<std::optional<QString>> task =
        ExportService::RunWithProgressAsync(script, ProcessArguments(), duration, progress, source.get_token());
    run.Result = QCoro::waitFor(std::move(task));
    return run;
}

std::optional<QString> Export(const QString& master, const QString& output, RecordFormat format, bool burn,
                              std::stop_token token = {})
{
    QCoro::Task<std::optional<QString>> task = ExportService::ExportAsync(
        master, output, format, burn, QStringLiteral("Standard"), {}, QString(), token, false);
    return QCoro::waitFor(std::move(task));
}

QString Master()
{
    const QString path = ScratchPath(QStringLiteral("master.mp4"));
    if (QFile::exists(path))
        return path;
    // 4 s of mid gray with a sine, as a recording carries sound.
    const bool made = Tamrix::Test::RunSystemFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=0x808080:size=320x180:rate=30"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000"), QStringLiteral("-t"),
         QStringLiteral("4"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), path});
    return made ? path : QString();
}

QStringList Leftovers()
{
    return QDir(ScratchPath()).entryList({QStringLiteral(".tamrix-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class tst_ExportService : public QObject
{
    Q_OBJECT

private slots:
    void extensions()
    {
        QCOMPARE(ExportService::ExtensionFor(RecordFormat::Mp4), QStringLiteral(".mp4"));
        QCOMPARE(ExportService::ExtensionFor(RecordFormat::Gif), QStringLiteral(".gif"));
        QCOMPARE(ExportService::ExtensionFor(RecordFormat::WebP), QStringLiteral(".webp"));
        QCOMPARE(ExportService::ExtensionFor(RecordFormat(7)), QStringLiteral(".mp4"));
    }

    void webpQuality_data()
    {
        QTest::addColumn<qint64>("kbps");
        QTest::addColumn<int>("quality");
        const QList<QPair<qint64, int>> table{{500, 40},   {2000, 50},  {4000, 62},  {6000, 75}, {9000, 78},
                                              {12000, 80}, {20000, 90}, {26000, 91}, {50000, 95}};
        for (const auto& [kbps, quality] : table)
            QTest::addRow("%lld kbps", kbps) << kbps << quality;
    }
    void webpQuality()
    {
        QFETCH(qint64, kbps);
        QFETCH(int, quality);
        QCOMPARE(ExportService::WebpQualityFor(kbps), quality);
    }

    void frameRatesFollowThePreset_data()
    {
        QTest::addColumn<int>("presetFps");
        QTest::addColumn<QString>("gif");
        QTest::addColumn<QString>("webp");
        QTest::newRow("50 fps") << 50 << QStringLiteral("fps=24,") << QStringLiteral("fps=30\"");
        QTest::newRow("15 fps") << 15 << QStringLiteral("fps=15,") << QStringLiteral("fps=15\"");
    }
    void frameRatesFollowThePreset()
    {
        QFETCH(int, presetFps);
        QFETCH(QString, gif);
        QFETCH(QString, webp);
        QVERIFY(Args(RecordFormat::Gif, false, Profile(presetFps), 10).contains(gif));
        QVERIFY(Args(RecordFormat::WebP, false, Profile(presetFps), 10).contains(webp));
    }

    void formatArguments()
    {
        QCOMPARE(Args(RecordFormat::Gif, false, Profile(30), 10),
                 QStringLiteral("-vf \"fps=24,setpts=N/FRAME_RATE/TB,split[s0][s1];[s0]palettegen=stats_mode=diff[p];"
                                "[s1][p]paletteuse=diff_mode=rectangle\" -loop 0 -an"));
        QCOMPARE(Args(RecordFormat::WebP, false, Profile(30), 10),
                 QStringLiteral("-vf \"setpts=PTS-STARTPTS,fps=30\" -vcodec libwebp -lossless 0 -q:v 75 -loop 0 -an"));
        const QString mp4 = Args(RecordFormat::Mp4, true, Profile(30), 12);
        QVERIFY(mp4.startsWith(QStringLiteral("-map 0:v -map 0:a? -vf \"[0:v]drawbox=x=0:y=ih-12:w=iw:h=12:")));
        QVERIFY(mp4.endsWith(QStringLiteral(":y=H-12:shortest=1\" -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
                                            "-color_range pc -b:v 6000k -maxrate 9000k -bufsize 12000k -movflags "
                                            "+faststart -c:a copy")));
        QVERIFY(Args(RecordFormat::Gif, true, Profile(30), 12)
                    .contains(QStringLiteral("shortest=1[burned];[burned]fps=24")));
    }

    void noDurationNoBar()
    {
        QVERIFY(!Args(RecordFormat::Gif, true, Profile(30), 0).contains(QStringLiteral("drawbox")));
        QVERIFY(!Args(RecordFormat::WebP, true, Profile(30), 0).contains(QStringLiteral("drawbox")));
        QCOMPARE(Args(RecordFormat::Mp4, true, Profile(30), 0), QStringLiteral("-c copy -movflags +faststart"));
    }

    void barDurationIgnoresTheLocale()
    {
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        QLocale::setDefault(QLocale(QLocale::German));
        const QString graph = ExportService::BuildBarGraph(83.456, {});
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
        QVERIFY(graph.contains(QStringLiteral("overlay=x='-w+(w*t/83.46)'")));
        QVERIFY(ExportService::BuildBarGraph(83.456, QStringLiteral("burned")).endsWith(QStringLiteral("[burned]")));
    }

    void progressLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("fraction");
        QTest::newRow("us") << QStringLiteral("out_time_us=2500000") << 10.0 << 0.25;
        QTest::newRow("ms means us too") << QStringLiteral("out_time_ms=5000000") << 10.0 << 0.5;
        QTest::newRow("capped") << QStringLiteral("out_time_us=99000000") << 10.0 << 0.99;
        QTest::newRow("negative") << QStringLiteral("out_time_us=-5") << 10.0 << 0.0;
        QTest::newRow("N/A") << QStringLiteral("out_time_us=N/A") << 10.0 << -1.0;
        QTest::newRow("other key") << QStringLiteral("out_time=00:00:01.000000") << 10.0 << -1.0;
        QTest::newRow("no duration") << QStringLiteral("out_time_us=2500000") << 0.0 << -1.0;
    }
    void progressLines()
    {
        QFETCH(QString, line);
        QFETCH(double, duration);
        QFETCH(double, fraction);
        const std::optional<double> parsed = ExportService::ProgressOf(line, duration);
        QCOMPARE(parsed.value_or(-1.0), fraction);
    }

    void progressIsCappedUntilSuccess()
    {
        const Run run = RunScript(QStringLiteral("echo out_time_us=N/A\n"
                                                 "echo out_time_us=1000000\n"
                                                 "echo out_time_ms=3000000\n"
                                                 "echo out_time_us=9000000\n"
                                                 "echo progress=end\n"),
                                  4.0);
        QCOMPARE(run.Result, std::nullopt);
        QCOMPARE(run.Reports, (std::vector<double>{0.25, 0.75, 0.99, 1.0}));
    }

    void withoutDurationOnlyTheEnd()
    {
        const Run run = RunScript(QStringLiteral("echo out_time_us=1000000\necho out_time_us=3000000\n"), 0);
        QCOMPARE(run.Result, std::nullopt);
        QCOMPARE(run.Reports, (std::vector<double>{1.0}));
    }

    void exitCodeQuotesTheErrorTail()
    {
        // 100 lines of 79 characters and a line break: 8000 written, 4000 kept.
        const Run run = RunScript(QStringLiteral("i=0; while [ $i -lt 100 ]; do printf 'L%03d%s\\n' $i "
                                                 "$(printf '%075d' 0) >&2; i=$((i+1)); done; exit 3"),
                                  4.0);
        QString collected;
        for (int i = 0; i < 50; ++i)
            collected += QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')) + QString(75, QLatin1Char('0')) +
                         QLatin1Char('\n');
        QCOMPARE(run.Result, QStringLiteral("FFmpeg 退出码 3：") + collected.right(600));
    }

    void startFailure()
    {
        QObject context;
        QCoro::Task<std::optional<QString>> task = ExportService::RunWithProgressAsync(
            ScratchPath(QStringLiteral("no-such-ffmpeg")), ProcessArguments(), 1, {}, std::stop_token{});
        const std::optional<QString> result = QCoro::waitFor(std::move(task));
        QVERIFY(result && result->startsWith(QStringLiteral("启动 FFmpeg 失败：")));
    }

    void cancelKillsTheGroup()
    {
        const QString pidFile = ScratchPath(QStringLiteral("grandchild.pid"));
        QFile::remove(pidFile);
        std::stop_source stop;
        const Run run =
            RunScript(QStringLiteral("sleep 60 &\necho $! > '%1'\necho out_time_us=1000000\nwait\n").arg(pidFile), 10.0,
                      &stop, 0.1);
        QCOMPARE(run.Result, QStringLiteral("已取消"));
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 grandchild = file.readAll().trimmed().toLongLong();
        QVERIFY(grandchild > 1);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcState::IsAlive(grandchild), 10000);
    }

    void noFfmpeg()
    {
        StageFfmpeg(false);
        const QString output = ScratchPath(QStringLiteral("none.gif"));
        QCOMPARE(Export(Master(), output, RecordFormat::Gif, false), ExportService::NoFfmpeg);
        QVERIFY(!QFile::exists(output));
    }

    void plainMp4IsACopyEvenWithoutFfmpeg()
    {
        StageFfmpeg(false);
        const QString output = ScratchPath(QStringLiteral("copy.mp4"));
        QCOMPARE(Export(Master(), output, RecordFormat::Mp4, false), std::nullopt);
        QFile a(Master()), b(output);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
        const std::optional<QString> missing =
            Export(ScratchPath(QStringLiteral("missing.mp4")), output, RecordFormat::Mp4, false);
        QVERIFY(missing && missing->startsWith(QStringLiteral("复制母带失败：")));
        QVERIFY(Leftovers().isEmpty());
    }

    void realConversions_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codec");
        QTest::newRow("gif") << int(RecordFormat::Gif) << QStringLiteral("out.gif") << QStringLiteral("gif");
        QTest::newRow("webp") << int(RecordFormat::WebP) << QStringLiteral("out.webp") << QStringLiteral("webp");
    }
    void realConversions()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, codec);
        StageFfmpeg(true);
        const QString output = ScratchPath(name);
        QFile::remove(output);
        QCOMPARE(Export(Master(), output, RecordFormat(format), true), std::nullopt);
        QCOMPARE(Tamrix::Test::ProbeStreamEntry(output, QStringLiteral("v:0"), QStringLiteral("codec_name")), codec);
        QVERIFY(Leftovers().isEmpty());
    }

    void barredMp4()
    {
        StageFfmpeg(true);
        const QString output = ScratchPath(QStringLiteral("barred.mp4"));
        QObject context;
        std::vector<double> reports;
        QCoro::Task<std::optional<QString>> task = ExportService::ExportAsync(
            Master(), output, RecordFormat::Mp4, true, QStringLiteral("Standard"),
            ExportProgress(&context, [&](double p) { reports.push_back(p); }), QString(), std::stop_token{}, false);
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
        QCOMPARE(reports.back(), 1.0);
        QCOMPARE(Tamrix::Test::ProbeStreamEntry(output, QStringLiteral("a:0"), QStringLiteral("codec_name")),
                 QStringLiteral("aac"));
        // At 2 s of 4 the bar covers half of the 320 columns; the strip is darkened.
        const QString still = ScratchPath(QStringLiteral("still.mp4"));
        QVERIFY(Tamrix::Test::RunSystemFfmpeg({QStringLiteral("-ss"), QStringLiteral("2"), QStringLiteral("-i"), output,
                                               QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-c:v"),
                                               QStringLiteral("libx264"), QStringLiteral("-qp"), QStringLiteral("0"),
                                               QStringLiteral("-pix_fmt"), QStringLiteral("yuv444p"), still}));
        const Tamrix::Test::DecodedFrames frames = Tamrix::Test::DecodeFrames(still, 320, 180);
        QCOMPARE(frames.Frames.size(), 1);
        const auto* pixels = reinterpret_cast<const uchar*>(frames.Frames[0].constData());
        int blue = 0;
        for (int x = 0; x < 320; ++x) {
            const uchar* p = pixels + (175 * 320 + x) * 4;
            blue += p[0] > p[2] + 60 ? 1 : 0;
        }
        QVERIFY2(qAbs(blue - 160) <= 12, qPrintable(QString::number(blue)));
        const uchar* above = pixels + (150 * 320 + 300) * 4;
        const uchar* strip = pixels + (175 * 320 + 300) * 4;
        QVERIFY(qAbs(int(above[1]) - 128) <= 8);
        QVERIFY(qAbs(int(strip[1]) - 77) <= 8);
    }

    void failedConversionKeepsTheTarget()
    {
        StageFfmpeg(true);
        const QString output = ScratchPath(QStringLiteral("earlier.gif"));
        QFile target(output);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.write("the earlier file");
        target.close();
        const QString broken = ScratchPath(QStringLiteral("broken.mp4"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video");
        file.close();
        const std::optional<QString> result = Export(broken, output, RecordFormat::Gif, false);
        QVERIFY(result && result->startsWith(QStringLiteral("FFmpeg 退出码 ")));
        std::stop_source stop;
        stop.request_stop();
        QCOMPARE(Export(Master(), output, RecordFormat::Gif, false, stop.get_token()), QStringLiteral("已取消"));
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("the earlier file"));
        QVERIFY(Leftovers().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ExportService)
#include "tst_ExportService.moc"
