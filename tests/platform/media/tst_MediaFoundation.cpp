#include "platform/media/MediaFoundation.h"
#include "platform/native/InvalidOperationError.h"

#include <QTest>

#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

using Ostrane::Platform::AvBufferPtr;
using Ostrane::Platform::AvFramePtr;
using Ostrane::Platform::InvalidOperationError;
using Ostrane::Platform::MediaFoundation;

namespace {

constexpr int Width = 3;
constexpr int Height = 4;

// A synthetic decoded frame over one buffer whose row r, byte b holds
// r * 16 + b % 16; the frame's plane starts at planeOffset with pitch.
struct SyntheticFrame
{
    AvFramePtr Frame{av_frame_alloc()};

    SyntheticFrame(int bufferRows, int bufferPitch, bool withPlane, qint64 planeOffset, int pitch, bool withBuffer)
    {
        const int absolute = std::abs(bufferPitch);
        Frame->buf[0] = av_buffer_alloc(size_t(absolute) * size_t(bufferRows));
        for (int row = 0; row < bufferRows; ++row)
            for (int b = 0; b < absolute; ++b)
                Frame->buf[0]->data[row * absolute + b] = uint8_t(row * 16 + b % 16);
        if (withPlane) {
            Frame->data[0] = Frame->buf[0]->data + planeOffset;
            Frame->linesize[0] = pitch;
        }
        if (!withBuffer) {
            // The plane alone: the buffer stays alive elsewhere.
            Kept.reset(Frame->buf[0]);
            Frame->buf[0] = nullptr;
        }
    }

    AvBufferPtr Kept;
};

} // namespace

class tst_MediaFoundation : public QObject
{
    Q_OBJECT

private slots:
    void checkPassesSuccessAndThrowsLibavText();
    void copyVideoSample_data();
    void copyVideoSample();
    void copySampleHandsOnThePacket();
};

void tst_MediaFoundation::checkPassesSuccessAndThrowsLibavText()
{
    QCOMPARE(MediaFoundation::Check(7), 7);
    try {
        MediaFoundation::Check(AVERROR(EINVAL));
        QFAIL("no error");
    } catch (const InvalidOperationError& error) {
        QCOMPARE(error.Message(), u"Windows 媒体接口失败（Invalid argument）"_qs);
    }
}

void tst_MediaFoundation::copyVideoSample_data()
{
    QTest::addColumn<int>("bufferRows");
    QTest::addColumn<int>("bufferPitch");
    QTest::addColumn<bool>("withPlane");
    QTest::addColumn<int>("planeOffset");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<bool>("withBuffer");
    QTest::addColumn<int>("defaultStride");
    QTest::addColumn<int>("bufferHeight");
    QTest::addColumn<int>("destinationBytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("sourceRows"); // destination row i comes from buffer row sourceRows[i]

    const int tight = Width * 4;
    const int full = tight * Height;
    QTest::newRow("plane with padded pitch") << Height << 16 << true << 0 << 16 << true << 0 << 0 << full << QString()
                                             << u"Lock2DSize"_qs << QList<int>{0, 1, 2, 3};
    QTest::newRow("plane with negative pitch") << Height << 16 << true << 3 * 16 << -16 << true << 0 << 0 << full
                                               << QString() << u"Lock2DSize"_qs << QList<int>{3, 2, 1, 0};
    QTest::newRow("plane without buffer") << Height << 16 << true << 0 << 16 << false << 0 << 0 << full << QString()
                                          << u"Lock2D"_qs << QList<int>{0, 1, 2, 3};
    QTest::newRow("buffer alone, negative stride copied top-down")
        << Height << tight << false << 0 << 0 << true << -tight << 0 << full << QString() << u"Lock"_qs
        << QList<int>{3, 2, 1, 0};
    QTest::newRow("buffer alone, taller buffer")
        << Height + 2 << tight << false << 0 << 0 << true << tight << Height + 2 << full << QString() << u"Lock"_qs
        << QList<int>{0, 1, 2, 3};
    QTest::newRow("pitch below width x 4") << Height << 16 << true << 0 << 8 << true << 0 << 0 << full
                                           << u"解码帧的行指针或实际步长无效"_qs << QString() << QList<int>{};
    QTest::newRow("plane alone, pitch below width x 4")
        << Height << 16 << true << 0 << -8 << false << 0 << 0 << full << u"解码帧的行指针或实际步长无效"_qs << QString()
        << QList<int>{};
    QTest::newRow("rows past the buffer") << Height << 16 << true << 16 << 16 << true << 0 << 0 << full
                                          << u"解码帧行范围超出实际缓冲边界"_qs << QString() << QList<int>{};
    QTest::newRow("negative pitch before the buffer")
        << Height << 16 << true << 2 * 16 << -16 << true << 0 << 0 << full << u"解码帧行范围超出实际缓冲边界"_qs
        << QString() << QList<int>{};
    QTest::newRow("buffer height below visible") << Height << tight << false << 0 << 0 << true << tight << Height - 1
                                                 << full << u"解码缓冲高度小于可见画面"_qs << QString() << QList<int>{};
    QTest::newRow("destination too short") << Height << 16 << true << 0 << 16 << true << 0 << 0 << full - 1
                                           << u"预览目标尺寸或缓冲长度无效"_qs << QString() << QList<int>{};
}

void tst_MediaFoundation::copyVideoSample()
{
    QFETCH(int, bufferRows);
    QFETCH(int, bufferPitch);
    QFETCH(bool, withPlane);
    QFETCH(int, planeOffset);
    QFETCH(int, pitch);
    QFETCH(bool, withBuffer);
    QFETCH(int, defaultStride);
    QFETCH(int, bufferHeight);
    QFETCH(int, destinationBytes);
    QFETCH(QString, error);
    QFETCH(QString, path);
    QFETCH(QList<int>, sourceRows);

    const SyntheticFrame frame(bufferRows, bufferPitch, withPlane, planeOffset, pitch, withBuffer);
    std::vector<uint8_t> destination(size_t(destinationBytes), 0xEE);
    try {
        const MediaFoundation::VideoCopy copy =
            MediaFoundation::CopyVideoSample(*frame.Frame, destination, Width, Height, defaultStride, bufferHeight);
        QVERIFY2(error.isEmpty(), "the copy should have failed");
        QCOMPARE(copy.Path, path);
        for (int row = 0; row < Height; ++row)
            for (int b = 0; b < Width * 4; ++b)
                QCOMPARE(int(destination[size_t(row * Width * 4 + b)]), sourceRows[row] * 16 + b % 16);
    } catch (const std::invalid_argument& failure) {
        QCOMPARE(QString::fromUtf8(failure.what()), error);
    }
}

void tst_MediaFoundation::copySampleHandsOnThePacket()
{
    AVPacket* packet = av_packet_alloc();
    QCOMPARE(av_new_packet(packet, 5), 0);
    std::memcpy(packet->data, "abcde", 5);
    QByteArray seen;
    MediaFoundation::CopySample(*packet, [&](const uint8_t* data, int length) {
        seen = QByteArray(reinterpret_cast<const char*>(data), length);
    });
    av_packet_free(&packet);
    QCOMPARE(seen, QByteArray("abcde"));
}

QTEST_GUILESS_MAIN(tst_MediaFoundation)
#include "tst_MediaFoundation.moc"
