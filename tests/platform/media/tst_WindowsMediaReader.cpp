#include "platform/media/WindowsMediaReader.h"

#include "base/logging/AppLogger.h"
#include "platform/native/InvalidOperationError.h"

#include "ClipFixtures.h"
#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"
#include "support/ToneLevel.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

using Ostrane::Core::AppLogger;
using Ostrane::Platform::InvalidOperationError;
using Ostrane::Platform::WindowsMediaReader;
using Tamrix::Test::ChannelToneLevelDb;
using Tamrix::Test::MakeFfmpegMaster;
using Tamrix::Test::RunSystemFfmpeg;
using Tamrix::Test::ScratchPath;
using Tamrix::Test::WriteMaster;

namespace {

// Track order as the writer keeps it: system sound first, then the microphone.
const QList<double> SystemThenMicrophone{1000.0, 440.0};

QString Master(const QString& maker, const QList<double>& tones, const QString& name)
{
    const QString path = ScratchPath(maker + QStringLiteral("-") + name + QStringLiteral(".mp4"));
    if (QFile::exists(path))
        return path;
    const bool made = maker == QStringLiteral("writer") ? WriteMaster(path, 64, 48, 10, 2.0, tones)
                                                        : MakeFfmpegMaster(path, 64, 48, 10, 2.0, tones);
    return made ? path : QString();
}

std::vector<float> ReadAllSound(WindowsMediaReader& reader)
{
    std::vector<float> samples;
    while (reader.Read([&](const uint8_t* bytes, int length, qint64) {
        const auto* pcm = reinterpret_cast<const int16_t*>(bytes);
        for (int i = 0; i < length / 2; ++i)
            samples.push_back(pcm[i] / 32768.0f);
    })) {
    }
    return samples;
}

bool LogHas(const QString& start)
{
    for (const auto& entry : AppLogger::GetSnapshot()) {
        if (entry.Message.startsWith(start))
            return true;
    }
    return false;
}

} // namespace

class tst_WindowsMediaReader : public QObject
{
    Q_OBJECT

private slots:
    void makers_data();
    void aClipWithoutSoundHasNoTrack_data() { makers_data(); }
    void aClipWithoutSoundHasNoTrack();
    void trackZeroIsTheLastAudioStream_data() { makers_data(); }
    void trackZeroIsTheLastAudioStream();
    void framesAreOpaqueBgraAtTheirTimes_data() { makers_data(); }
    void framesAreOpaqueBgraAtTheirTimes();
    void seeksBelowZeroStartAtZero_data();
    void seeksBelowZeroStartAtZero();
    void aPaddedDecoderCopiesOnlyTheVisibleRows();
    void frameRateOfAZeroDenominatorIs25_data();
    void frameRateOfAZeroDenominatorIs25();
};

void tst_WindowsMediaReader::makers_data()
{
    QTest::addColumn<QString>("maker");
    QTest::newRow("in-process writer") << QStringLiteral("writer");
    QTest::newRow("ffmpeg") << QStringLiteral("ffmpeg");
}

void tst_WindowsMediaReader::aClipWithoutSoundHasNoTrack()
{
    QFETCH(QString, maker);
    const QString clip = Master(maker, {}, QStringLiteral("silent"));
    QVERIFY(!clip.isEmpty());
    WindowsMediaReader video(clip, false);
    QCOMPARE(video.Info().Width, 64);
    QCOMPARE(video.Info().Height, 48);
    QCOMPARE(video.Info().Fps, 10.0);
    QVERIFY2(qAbs(video.Info().DurationSec - 2.0) < 0.15, qPrintable(QString::number(video.Info().DurationSec)));
    QVERIFY(!video.Info().HasAudio);
    try {
        WindowsMediaReader audio(clip, true, 0);
        QFAIL("an audio reader opened");
    } catch (const InvalidOperationError& error) {
        QCOMPARE(error.Message(), QStringLiteral("指定音轨不存在"));
    }
}

void tst_WindowsMediaReader::trackZeroIsTheLastAudioStream()
{
    QFETCH(QString, maker);
    const QString clip = Master(maker, SystemThenMicrophone, QStringLiteral("two-tracks"));
    QVERIFY(!clip.isEmpty());
    QVERIFY(WindowsMediaReader(clip, false).Info().HasAudio);
    const double expected[] = {440.0, 1000.0};
    for (int track = 0; track < 2; ++track) {
        WindowsMediaReader reader(clip, true, track);
        QCOMPARE(reader.Info().HasAudio, false);
        QCOMPARE(reader.Info().Width, 0);
        const std::vector<float> sound = ReadAllSound(reader);
        QVERIFY2(sound.size() > 48'000 * 2, qPrintable(QString::number(sound.size())));
        const std::span<const float> middle(sound.data() + 48'000, 48'000);
        const double wanted = ChannelToneLevelDb(middle, 2, 0, 48'000, expected[track]);
        const double other = ChannelToneLevelDb(middle, 2, 0, 48'000, expected[1 - track]);
        QVERIFY2(wanted > other + 20,
                 qPrintable(QStringLiteral("track %1: %2 dB against %3 dB").arg(track).arg(wanted).arg(other)));
    }
    try {
        WindowsMediaReader reader(clip, true, 2);
        QFAIL("a third track opened");
    } catch (const InvalidOperationError& error) {
        QCOMPARE(error.Message(), QStringLiteral("指定音轨不存在"));
    }
}

void tst_WindowsMediaReader::framesAreOpaqueBgraAtTheirTimes()
{
    QFETCH(QString, maker);
    const QString clip = Master(maker, {}, QStringLiteral("silent"));
    QVERIFY(!clip.isEmpty());
    WindowsMediaReader reader(clip, false);
    std::vector<uint8_t> frame(64 * 48 * 4);
    double seconds = -1;
    int count = 0;
    double last = -1;
    while (reader.ReadVideo(frame, seconds)) {
        QVERIFY(seconds > last);
        last = seconds;
        ++count;
        const bool red = seconds < 1.0 - 1e-6;
        for (std::size_t i = 0; i < frame.size(); i += 4) {
            QCOMPARE(frame[i + 3], uint8_t{255});
            if (i == (24 * 64 + 32) * 4)
                QVERIFY2(red ? (frame[i + 2] > 200 && frame[i] < 60) : (frame[i] > 200 && frame[i + 2] < 60),
                         qPrintable(QString::number(seconds)));
        }
    }
    QCOMPARE(seconds, 0.0);
    QCOMPARE(count, 20);
    QVERIFY(!reader.ReadVideo(frame, seconds));
    reader.Seek(1.5);
    QVERIFY(reader.ReadVideo(frame, seconds));
    QVERIFY(seconds <= 1.5);
}

void tst_WindowsMediaReader::seeksBelowZeroStartAtZero_data()
{
    QTest::addColumn<double>("seconds");
    QTest::newRow("-1") << -1.0;
    QTest::newRow("-0") << -0.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

void tst_WindowsMediaReader::seeksBelowZeroStartAtZero()
{
    QFETCH(double, seconds);
    QCOMPARE(WindowsMediaReader::SeekTicks(seconds), qint64{0});
    QCOMPARE(WindowsMediaReader::SeekTicks(1e300), std::numeric_limits<qint64>::max());
    const QString clip = Master(QStringLiteral("ffmpeg"), {}, QStringLiteral("silent"));
    QVERIFY(!clip.isEmpty());
    WindowsMediaReader reader(clip, false);
    std::vector<uint8_t> frame(64 * 48 * 4);
    double pts = -1;
    for (int i = 0; i < 12; ++i)
        QVERIFY(reader.ReadVideo(frame, pts));
    reader.Seek(seconds);
    QVERIFY(reader.ReadVideo(frame, pts));
    QCOMPARE(pts, 0.0);
}

void tst_WindowsMediaReader::aPaddedDecoderCopiesOnlyTheVisibleRows()
{
    // H.264 codes 1080 rows as 1088.
    const QString clip = ScratchPath(QStringLiteral("full-hd.mp4"));
    QVERIFY(RunSystemFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("color=c=white:s=1920x1080:r=10:d=0.3"), QStringLiteral("-c:v"),
                             QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip}));
    WindowsMediaReader reader(clip, false);
    QCOMPARE(reader.Info().Width, 1920);
    QCOMPARE(reader.Info().Height, 1080);
    std::vector<uint8_t> frame(1920 * 1080 * 4 + 16, 7);
    double pts = -1;
    QVERIFY(reader.ReadVideo(frame, pts));
    QVERIFY(LogHas(QStringLiteral("Windows 解码协商：flags=0x0 输出=1920x1088 stride=7680 可见=1920x1080")));
    QVERIFY(LogHas(QStringLiteral("Windows 预览帧：1920x1080 默认步长=7680 实际步长=7680")));
    const std::size_t lastRow = std::size_t(1079) * 1920 * 4;
    for (std::size_t i = lastRow; i < lastRow + 1920 * 4; ++i)
        QVERIFY2(frame[i] >= 235, qPrintable(QString::number(i - lastRow)));
    for (std::size_t i = 1920 * 1080 * 4; i < frame.size(); ++i)
        QCOMPARE(frame[i], uint8_t{7});
}

void tst_WindowsMediaReader::frameRateOfAZeroDenominatorIs25_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<double>("fps");
    QTest::newRow("30/1") << 30 << 1 << 30.0;
    QTest::newRow("30000/1001") << 30000 << 1001 << 30000.0 / 1001;
    QTest::newRow("30/0") << 30 << 0 << 25.0;
    QTest::newRow("0/0") << 0 << 0 << 25.0;
}

void tst_WindowsMediaReader::frameRateOfAZeroDenominatorIs25()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QTEST(WindowsMediaReader::FrameRate(numerator, denominator), "fps");
}

QTEST_GUILESS_MAIN(tst_WindowsMediaReader)
#include "tst_WindowsMediaReader.moc"
