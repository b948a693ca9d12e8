#include "base/util/ObjectDisposedError.h"
#include "platform/media/WindowsMp4Writer.h"
#include "support/RecordingProbes.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>
#include <vector>

using Ostrane::Core::ObjectDisposedError;
using Ostrane::Platform::WindowsMp4Writer;

namespace {

constexpr int Fps = 10;
constexpr qint64 FrameTicks = WindowsMp4Writer::TicksPerSecond / Fps;

// Frames of one colour, B, G, R, X.
std::vector<uint8_t> SolidFrame(int width, int height, QRgb colour)
{
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = uint8_t(qBlue(colour));
        frame[i + 1] = uint8_t(qGreen(colour));
        frame[i + 2] = uint8_t(qRed(colour));
        frame[i + 3] = 0xFF;
    }
    return frame;
}

} // namespace

class tst_WindowsMp4Writer : public QObject
{
    Q_OBJECT

private slots:
    void badArgumentsMakeNoFile_data();
    void badArgumentsMakeNoFile();
    void bitRateIsClamped_data();
    void bitRateIsClamped();
    void audioSpansTile_data();
    void audioSpansTile();
    void writesAfterFinishAreRefusedAndFinishRunsOnce();
    void withoutTracksVideoOnly();
    void readsBackWithItsCodecsSizeTracksAndDuration();
    void anUnknownEncoderFailsBeforeAnyFile();
};

void tst_WindowsMp4Writer::badArgumentsMakeNoFile_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("tracks");
    QTest::newRow("odd width") << 1921 << 1080 << 30 << 1;
    QTest::newRow("odd height") << 1920 << 1081 << 30 << 1;
    QTest::newRow("width 0") << 0 << 1080 << 30 << 1;
    QTest::newRow("height 1") << 1920 << 1 << 30 << 1;
    QTest::newRow("fps 0") << 640 << 480 << 0 << 1;
    QTest::newRow("3 tracks") << 640 << 480 << 30 << 3;
    QTest::newRow("-1 tracks") << 640 << 480 << 30 << -1;
}

void tst_WindowsMp4Writer::badArgumentsMakeNoFile()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, fps);
    QFETCH(int, tracks);
    const QString path = Tamrix::Test::ScratchPath(u"bad.mp4"_qs);
    try {
        WindowsMp4Writer writer(path, width, height, fps, 1'000'000, tracks, false);
        QFAIL("the writer was made");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"编码尺寸必须为正偶数，音轨最多两路"_qs);
    }
    QVERIFY(!QFileInfo::exists(path));
}

void tst_WindowsMp4Writer::bitRateIsClamped_data()
{
    QTest::addColumn<qint64>("requested");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("50,000") << qint64(50'000) << qint64(100'000);
    QTest::newRow("6,000,000") << qint64(6'000'000) << qint64(6'000'000);
    QTest::newRow("500,000,000") << qint64(500'000'000) << qint64(200'000'000);
}

void tst_WindowsMp4Writer::bitRateIsClamped()
{
    QFETCH(qint64, requested);
    QFETCH(qint64, stored);
    WindowsMp4Writer writer(Tamrix::Test::ScratchPath(u"rate.mp4"_qs), 64, 48, Fps, requested, 0, false);
    QCOMPARE(writer.VideoBitRate(), stored);
}

void tst_WindowsMp4Writer::audioSpansTile_data()
{
    QTest::addColumn<qint64>("startFrame");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<qint64>("duration");
    QTest::newRow("block at 0") << qint64(0) << qint64(480) << qint64(0) << qint64(100'000);
    QTest::newRow("block at 480") << qint64(480) << qint64(480) << qint64(100'000) << qint64(100'000);
    QTest::newRow("block at 960") << qint64(960) << qint64(480) << qint64(200'000) << qint64(100'000);
    QTest::newRow("100 at 1440") << qint64(1440) << qint64(100) << qint64(300'000) << qint64(20'833);
    QTest::newRow("7 at 1") << qint64(1) << qint64(7) << qint64(208) << qint64(1'458);
    QTest::newRow("next at 8") << qint64(8) << qint64(7) << qint64(1'666) << qint64(1'459);
}

void tst_WindowsMp4Writer::audioSpansTile()
{
    QFETCH(qint64, startFrame);
    QFETCH(qint64, frames);
    QFETCH(qint64, time);
    QFETCH(qint64, duration);
    const WindowsMp4Writer::Span span = WindowsMp4Writer::AudioSpan(startFrame, frames * 4);
    QCOMPARE(span.Time, time);
    QCOMPARE(span.Duration, duration);
    // The next block starts where this one ends.
    QCOMPARE(WindowsMp4Writer::AudioSpan(startFrame + frames, 4).Time, time + duration);
}

void tst_WindowsMp4Writer::writesAfterFinishAreRefusedAndFinishRunsOnce()
{
    const QString path = Tamrix::Test::ScratchPath(u"finished.mp4"_qs);
    WindowsMp4Writer writer(path, 64, 48, Fps, 1'000'000, 1, false);
    const std::vector<uint8_t> frame = SolidFrame(64, 48, qRgb(200, 30, 30));
    QVERIFY(writer.Write(writer.VideoStream(), frame, 0, FrameTicks));
    writer.Finish();
    const qint64 size = QFileInfo(path).size();
    QVERIFY(size > 0);
    writer.Finish();
    QCOMPARE(QFileInfo(path).size(), size);
    QVERIFY_THROWS_EXCEPTION(ObjectDisposedError, writer.Write(writer.VideoStream(), frame, FrameTicks, FrameTicks));
    const std::vector<uint8_t> pcm(480 * 4);
    QVERIFY_THROWS_EXCEPTION(ObjectDisposedError, writer.WriteAudio(0, pcm, 0));
}

void tst_WindowsMp4Writer::withoutTracksVideoOnly()
{
    const QString path = Tamrix::Test::ScratchPath(u"video-only.mp4"_qs);
    {
        WindowsMp4Writer writer(path, 64, 48, Fps, 1'000'000, 0, false);
        const std::vector<uint8_t> pcm(480 * 4);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, writer.WriteAudio(0, pcm, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, writer.WriteAudio(1, pcm, 0));
        const std::vector<uint8_t> frame = SolidFrame(64, 48, qRgb(30, 200, 30));
        for (int i = 0; i < 5; ++i)
            QVERIFY(writer.Write(writer.VideoStream(), frame, i * FrameTicks, FrameTicks));
        writer.Finish();
    }
    const QJsonArray streams = Tamrix::Test::Streams(path);
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams[0].toObject().value(u"codec_name").toString(), u"h264"_qs);
}

void tst_WindowsMp4Writer::readsBackWithItsCodecsSizeTracksAndDuration()
{
    const QString path = Tamrix::Test::ScratchPath(u"two-tracks.mp4"_qs);
    constexpr int Frames = 20; // 2 s
    {
        WindowsMp4Writer writer(path, 320, 240, Fps, 2'000'000, 2, false);
        QCOMPARE(writer.EncoderName(), u"libx264"_qs);
        const std::vector<uint8_t> frame = SolidFrame(320, 240, qRgb(40, 90, 220));
        std::vector<uint8_t> pcm(480 * 4, 0);
        qint64 audioFrames = 0;
        for (int i = 0; i < Frames; ++i) {
            // The queue may be full for a moment; the next turn takes the frame.
            QTRY_VERIFY(writer.CanAcceptVideo());
            QVERIFY(writer.Write(writer.VideoStream(), frame, i * FrameTicks, FrameTicks));
            const qint64 target =
                (i + 1) * FrameTicks * WindowsMp4Writer::SampleRate / WindowsMp4Writer::TicksPerSecond;
            for (; audioFrames < target; audioFrames += 480) {
                writer.WriteAudio(0, pcm, audioFrames);
                writer.WriteAudio(1, pcm, audioFrames);
            }
        }
        writer.Finish();
    }
    const QJsonArray streams = Tamrix::Test::Streams(path);
    QCOMPARE(streams.size(), 3);
    const QJsonObject video = streams[0].toObject();
    QCOMPARE(video.value(u"codec_name").toString(), u"h264"_qs);
    QCOMPARE(video.value(u"width").toInt(), 320);
    QCOMPARE(video.value(u"height").toInt(), 240);
    QCOMPARE(video.value(u"nb_read_frames").toString(), QString::number(Frames));
    QCOMPARE(video.value(u"duration").toString().toDouble(), 2.0);
    for (int track = 1; track <= 2; ++track) {
        const QJsonObject audio = streams[track].toObject();
        QCOMPARE(audio.value(u"codec_name").toString(), u"aac"_qs);
        QCOMPARE(audio.value(u"sample_rate").toString(), u"48000"_qs);
        QCOMPARE(audio.value(u"channels").toInt(), 2);
        QVERIFY2(std::abs(audio.value(u"duration").toString().toDouble() - 2.0) < 0.05,
                 qPrintable(audio.value(u"duration").toString()));
    }
    // The picture comes back in the colour it went in.
    const QList<QImage> frames = Tamrix::Test::Frames(path, QSize(320, 240));
    QCOMPARE(frames.size(), Frames);
    const QColor centre = frames.last().pixelColor(160, 120);
    QVERIFY2(std::abs(centre.red() - 40) <= 4 && std::abs(centre.green() - 90) <= 4 &&
                 std::abs(centre.blue() - 220) <= 4,
             qPrintable(centre.name()));
}

void tst_WindowsMp4Writer::anUnknownEncoderFailsBeforeAnyFile()
{
    const QString path = Tamrix::Test::ScratchPath(u"unknown.mp4"_qs);
    try {
        WindowsMp4Writer writer(path, 64, 48, Fps, 1'000'000, 1, false, u"tamrix_no_such_encoder"_qs);
        QFAIL("the writer was made");
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"Windows 媒体接口失败（Encoder not found）"_qs);
    }
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(tst_WindowsMp4Writer)
#include "tst_WindowsMp4Writer.moc"
