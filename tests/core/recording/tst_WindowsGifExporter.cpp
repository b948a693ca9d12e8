#include "core/recording/WindowsGifExporter.h"

#include "platform/media/WindowsMediaReader.h"

#include "support/AnimationProbe.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

#include <numeric>
#include <stop_token>
#include <vector>

using Ostrane::Core::ExportProgress;
using Ostrane::Core::WindowsGifExporter;
using Tamrix::Test::ScratchPath;

namespace {

constexpr qint64 Second = WindowsGifExporter::TicksPerSecond;

// A moving test picture (or one flat colour) of that length, video only.
QString Clip(const QString& name, int width, int height, int fps, double seconds, const QString& source = {})
{
    const QString path = ScratchPath(name);
    if (QFile::exists(path))
        return path;
    const QString input = source.isEmpty()
                              ? QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(width).arg(height).arg(fps)
                              : source.arg(width).arg(height).arg(fps);
    const bool made = Tamrix::Test::RunSystemFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), input, QStringLiteral("-t"),
         QString::number(seconds), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-qp"),
         QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv444p"), path});
    return made ? path : QString();
}

std::optional<QString> Export(const QString& master, const QString& output, bool burn, int fps,
                              std::stop_token token = {}, ExportProgress progress = {})
{
    return WindowsGifExporter::Export(master, output, burn, fps, progress, token);
}

QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".tamrix-gif-*")}, QDir::Files | QDir::Hidden);
}

QList<int> Delays(qint64 duration, int fps)
{
    QList<int> delays;
    for (qint64 i = 0; i < WindowsGifExporter::FrameCount(duration, fps); ++i)
        delays.append(WindowsGifExporter::FrameDelay(i, duration, fps));
    return delays;
}

} // namespace

class tst_WindowsGifExporter : public QObject
{
    Q_OBJECT

private slots:
    void delayTable_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("10 s at 24") << 10 * Second << 24 << 240 << QList<int>{4, 4, 5, 4, 4, 4, 4, 4, 5} << 4;
        QTest::newRow("2.5 s at 15") << 25 * Second / 10 << 15 << 38 << QList<int>{7, 6, 7, 7, 6} << 3;
        QTest::newRow("0.05 s at 24") << Second / 20 << 24 << 2 << QList<int>{4, 1} << 1;
    }
    void delayTable()
    {
        QFETCH(qint64, duration);
        QFETCH(int, fps);
        QFETCH(int, count);
        QFETCH(QList<int>, first);
        QFETCH(int, last);
        const QList<int> delays = Delays(duration, fps);
        QCOMPARE(delays.size(), count);
        QCOMPARE(delays.mid(0, first.size()), first);
        QCOMPARE(delays.last(), last);
        QCOMPARE(std::accumulate(delays.begin(), delays.end(), 0), int((duration + 50'000) / 100'000));
    }

    // ffprobe reads the delays back from real exports.
    void exportedDelays_data()
    {
        QTest::addColumn<int>("sourceFps");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("expectedFps");
        QTest::newRow("10 s at 24") << 24 << 10.0 << 24 << 24;
        QTest::newRow("2.5 s at 15") << 30 << 2.5 << 15 << 15;
        QTest::newRow("0.05 s at 24") << 100 << 0.05 << 24 << 24;
        QTest::newRow("rate 0 is 1") << 30 << 2.5 << 0 << 1;
        QTest::newRow("rate 30 is 24") << 30 << 2.5 << 30 << 24;
    }
    void exportedDelays()
    {
        QFETCH(int, sourceFps);
        QFETCH(double, seconds);
        QFETCH(int, fps);
        QFETCH(int, expectedFps);
        const QString master =
            Clip(QStringLiteral("clip-%1-%2.mp4").arg(sourceFps).arg(seconds), 64, 48, sourceFps, seconds);
        QVERIFY(!master.isEmpty());
        const QString output = ScratchPath(QStringLiteral("delays.gif"));
        QCoro::Task<std::optional<QString>> task =
            WindowsGifExporter::ExportAsync(master, output, false, fps, {}, std::stop_token{});
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
        const qint64 duration = qint64(std::llround(seconds * Second));
        QCOMPARE(Tamrix::Test::GifDelays(output), Delays(duration, expectedFps));
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("NETSCAPE2.0"), 1);
        QVERIFY(Leftovers(ScratchPath()).isEmpty());
    }

    void decodedFramesFollowTheSource()
    {
        const QString master = Clip(QStringLiteral("source.mp4"), 160, 120, 24, 1.0);
        const QString output = ScratchPath(QStringLiteral("source.gif"));
        std::vector<double> reports;
        QObject context;
        Tamrix::Test::LogWatch log;
        QCOMPARE(
            Export(master, output, false, 24, {}, ExportProgress(&context, [&](double p) { reports.push_back(p); })),
            std::nullopt);
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("Windows GIF 转换：160x120 24 帧 @24fps 进度条=False")));
        QCOMPARE(reports.front(), 0.0);
        QCOMPARE(reports.back(), 1.0);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        // The source frames with their times; each output frame shows the
        // newest one whose time is not after its own.
        Ostrane::Platform::WindowsMediaReader reader(master, false);
        QList<QPair<qint64, QByteArray>> source;
        QByteArray frame(160 * 120 * 4, '\0');
        double seconds = 0;
        while (reader.ReadVideo({reinterpret_cast<uint8_t*>(frame.data()), size_t(frame.size())}, seconds))
            source.append({std::llround(seconds * Second), frame});
        const Tamrix::Test::DecodedFrames decoded = Tamrix::Test::DecodeFrames(output, 160, 120);
        QCOMPARE(decoded.Frames.size(), 24);
        for (int i = 0; i < 24; ++i) {
            const qint64 time = WindowsGifExporter::FrameTime(i, 24);
            int shown = 0;
            while (shown + 1 < source.size() && source[shown + 1].first <= time)
                ++shown;
            const QByteArray& expected = source[shown].second;
            QVERIFY2(Tamrix::Test::MeanDifference(decoded.Frames[i], expected) < 6, qPrintable(QString::number(i)));
            QVERIFY2(Tamrix::Test::BlockDifference(decoded.Frames[i], expected, 160, 120) < 8,
                     qPrintable(QString::number(i)));
        }
    }

    void burnedBarGrowsAndNeverFills()
    {
        // 2 s of flat gray at 10 fps: 20 frames, the last bar 19/20 of 200 px.
        const QString master =
            Clip(QStringLiteral("gray.mp4"), 200, 40, 10, 2.0, QStringLiteral("color=c=0x808080:size=%1x%2:rate=%3"));
        const QString output = ScratchPath(QStringLiteral("bar.gif"));
        QCOMPARE(Export(master, output, true, 10), std::nullopt);
        const Tamrix::Test::DecodedFrames decoded = Tamrix::Test::DecodeFrames(output, 200, 40);
        QCOMPARE(decoded.Frames.size(), 20);
        const auto barWidth = [](const QByteArray& frame) {
            int blue = 0;
            for (int x = 0; x < 200; ++x) {
                const uchar* p = reinterpret_cast<const uchar*>(frame.constData()) + ((39 * 200) + x) * 4;
                blue += p[0] > p[2] + 80 ? 1 : 0;
            }
            return blue;
        };
        QCOMPARE(barWidth(decoded.Frames[0]), 0);
        QVERIFY(qAbs(barWidth(decoded.Frames[10]) - 100) <= 3);
        QVERIFY(qAbs(barWidth(decoded.Frames[19]) - 190) <= 3);
        // Above the strip the picture is untouched; in it, darkened.
        const uchar* above = reinterpret_cast<const uchar*>(decoded.Frames[0].constData()) + (27 * 200 + 100) * 4;
        const uchar* strip = reinterpret_cast<const uchar*>(decoded.Frames[0].constData()) + (28 * 200 + 100) * 4;
        QVERIFY(qAbs(int(above[1]) - 128) <= 6);
        QVERIFY(qAbs(int(strip[1]) - 77) <= 6);
    }

    void burnProgressPixels_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("paintedFrom");
        QTest::addColumn<int>("filled");
        QTest::newRow("start: darkened only") << 20 << 0.0 << 8 << 0;
        QTest::newRow("half") << 20 << 0.5 << 8 << 5;
        QTest::newRow("last of ten") << 20 << 0.9 << 8 << 9;
        QTest::newRow("short frame: whole height") << 5 << 0.3 << 0 << 3;
        QTest::newRow("above one clamps") << 20 << 7.0 << 8 << 10;
    }
    void burnProgressPixels()
    {
        QFETCH(int, height);
        QFETCH(double, fraction);
        QFETCH(int, paintedFrom);
        QFETCH(int, filled);
        const int width = 10;
        std::vector<uint8_t> frame(size_t(width * height * 4));
        for (size_t i = 0; i < frame.size(); i += 4) {
            frame[i] = 201;     // B
            frame[i + 1] = 102; // G
            frame[i + 2] = 55;  // R
            frame[i + 3] = 9;
        }
        WindowsGifExporter::BurnProgress(frame, width, height, fraction);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = frame.data() + (y * width + x) * 4;
                const QList<int> pixel{p[0], p[1], p[2], p[3]};
                if (y < paintedFrom)
                    QCOMPARE(pixel, (QList<int>{201, 102, 55, 9}));
                else if (x < filled)
                    // 201 x 0.24 + 153 = 201.24; 102 x 0.24 + 91.8 = 116.28; 55 x 0.24 = 13.2
                    QCOMPARE(pixel, (QList<int>{201, 116, 13, 255}));
                else
                    // 120.6, 61.2, 33
                    QCOMPARE(pixel, (QList<int>{121, 61, 33, 255}));
            }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("message");
        QTest::newRow("the master itself, other case")
            << QStringLiteral("SOURCE.MP4") << QStringLiteral("Windows GIF 转换失败：GIF 目标文件不能覆盖录制母带");
        QTest::newRow("the master, relative") << QStringLiteral("./sub/../source.mp4")
                                              << QStringLiteral("Windows GIF 转换失败：GIF 目标文件不能覆盖录制母带");
    }
    void failures()
    {
        QFETCH(QString, output);
        QFETCH(QString, message);
        QVERIFY(!Clip(QStringLiteral("source.mp4"), 160, 120, 24, 1.0).isEmpty());
        QVERIFY(QDir::setCurrent(ScratchPath()));
        QCOMPARE(Export(QStringLiteral("source.mp4"), output, false, 24), message);
    }

    void unreadableMasterIsAFailure()
    {
        const QString master = ScratchPath(QStringLiteral("not-a-video.mp4"));
        QFile file(master);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no video here");
        file.close();
        const std::optional<QString> result = Export(master, ScratchPath(QStringLiteral("x.gif")), false, 10);
        QVERIFY(result && result->startsWith(QStringLiteral("Windows GIF 转换失败：")));
        QVERIFY(!QFile::exists(ScratchPath(QStringLiteral("x.gif"))));
        QVERIFY(Leftovers(ScratchPath()).isEmpty());
    }

    void cancelLeavesTheTargetAlone_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("before the start") << true;
        QTest::newRow("during the frames") << false;
    }
    void cancelLeavesTheTargetAlone()
    {
        QFETCH(bool, before);
        const QString master = Clip(QStringLiteral("clip-24-10.mp4"), 64, 48, 24, 10.0);
        const QString output = ScratchPath(QStringLiteral("kept.gif"));
        QFile target(output);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.write("the earlier file");
        target.close();
        std::stop_source stop;
        if (before)
            stop.request_stop();
        QObject context;
        const ExportProgress progress(&context, [&](double p) {
            if (p > 0.1)
                stop.request_stop();
        });
        QCOMPARE(Export(master, output, true, 24, stop.get_token(), progress), QStringLiteral("已取消"));
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("the earlier file"));
        QVERIFY(Leftovers(ScratchPath()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_WindowsGifExporter)
#include "tst_WindowsGifExporter.moc"
