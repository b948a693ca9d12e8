#include "platform/media/WindowsGifWriter.h"

#include "support/AnimationProbe.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <stdexcept>
#include <vector>

using Ostrane::Platform::WindowsGifWriter;
using Tamrix::Test::ScratchPath;

namespace {

constexpr int W = 96;
constexpr int H = 64;

// A diagonal gradient with a square that moves right by 7 px a frame.
QByteArray Picture(int frame)
{
    QByteArray bgra(W * H * 4, '\0');
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            char* p = bgra.data() + (y * W + x) * 4;
            p[0] = char(x * 255 / W);
            p[1] = char(y * 255 / H);
            p[2] = char((x + y) * 2);
            p[3] = char(255);
            if (x >= 4 + frame * 7 && x < 24 + frame * 7 && y >= 20 && y < 40) {
                p[0] = char(30);
                p[1] = char(200);
                p[2] = char(250);
            }
        }
    return bgra;
}

std::span<const uint8_t> Bytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
}

QString Failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class tst_WindowsGifWriter : public QObject
{
    Q_OBJECT

private slots:
    void decodesToTheFramesWithTheirDelays()
    {
        const QString path = ScratchPath(QStringLiteral("moving.gif"));
        QList<QByteArray> frames;
        {
            WindowsGifWriter writer(path, W, H);
            for (int i = 0; i < 6; ++i) {
                frames.append(Picture(i));
                writer.WriteFrame(Bytes(frames.last()), i + 1);
            }
            // An unchanged frame is stored as one pixel and still counts.
            frames.append(frames.last());
            writer.WriteFrame(Bytes(frames.last()), 9);
            writer.Finish();
            QCOMPARE(writer.FramesWritten(), 7);
        }
        QCOMPARE(Tamrix::Test::GifDelays(path), (QList<int>{1, 2, 3, 4, 5, 6, 9}));
        const Tamrix::Test::DecodedFrames decoded = Tamrix::Test::DecodeFrames(path, W, H);
        QCOMPARE(decoded.Frames.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i) {
            QVERIFY2(Tamrix::Test::MeanDifference(decoded.Frames[i], frames[i]) < 6, qPrintable(QString::number(i)));
            QVERIFY2(Tamrix::Test::BlockDifference(decoded.Frames[i], frames[i], W, H) < 6,
                     qPrintable(QString::number(i)));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("GIF89a"));
        QCOMPARE(bytes.count("NETSCAPE2.0"), 1);
        QVERIFY(bytes.contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00\x00", 16)));
        // Every graphic control block: disposal 1, no transparency.
        qsizetype at = 0;
        int controls = 0;
        while ((at = bytes.indexOf(QByteArray("\x21\xF9\x04", 3), at)) >= 0) {
            QCOMPARE(int(uchar(bytes[at + 3])), 0x04);
            at += 3;
            ++controls;
        }
        QCOMPARE(controls, 7);
        QVERIFY(bytes.endsWith(";"));
    }

    // Noise with 256 colours fills the string table many times over.
    void noiseSurvivesTheTableResets()
    {
        const QString path = ScratchPath(QStringLiteral("noise.gif"));
        QByteArray noise(200 * 150 * 4, '\0');
        QRandomGenerator random(7);
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char(i % 4 == 3 ? 255 : (random.bounded(16) * 17));
        {
            WindowsGifWriter writer(path, 200, 150, 1);
            writer.WriteFrame(Bytes(noise), 10);
            writer.Finish();
        }
        const Tamrix::Test::DecodedFrames decoded = Tamrix::Test::DecodeFrames(path, 200, 150);
        QCOMPARE(decoded.Frames.size(), 1);
        QVERIFY(Tamrix::Test::BlockDifference(decoded.Frames[0], noise, 200, 150) < 8);
    }

    void refusesSizesOutOfRange_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("zero width") << 0 << 10;
        QTest::newRow("too tall") << 10 << 65536;
    }
    void refusesSizesOutOfRange()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString path = ScratchPath(QStringLiteral("size.gif"));
        QCOMPARE(Failure([&] { WindowsGifWriter writer(path, width, height); }),
                 QStringLiteral("GIF 宽高须在 1～65535 像素内"));
    }

    void refusesBadFramesAndEmptyFiles()
    {
        const QString path = ScratchPath(QStringLiteral("bad.gif"));
        WindowsGifWriter writer(path, 4, 4);
        const QByteArray shortFrame(4 * 4 * 4 - 1, '\0');
        const QByteArray frame(4 * 4 * 4, '\0');
        QCOMPARE(Failure([&] { writer.WriteFrame(Bytes(shortFrame), 5); }), QStringLiteral("GIF 帧缓冲或延时无效"));
        QCOMPARE(Failure([&] { writer.WriteFrame(Bytes(frame), 0); }), QStringLiteral("GIF 帧缓冲或延时无效"));
        QCOMPARE(Failure([&] { writer.Finish(); }), QStringLiteral("GIF 没有可编码的画面"));
        writer.Dispose();
        writer.Dispose();
        QVERIFY(!Failure([&] { writer.WriteFrame(Bytes(frame), 5); }).isEmpty());
    }

    void changedRectangle_data()
    {
        QTest::addColumn<QList<QPoint>>("changes");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("nothing") << QList<QPoint>{} << QRect(0, 0, 1, 1);
        QTest::newRow("one pixel") << QList<QPoint>{{5, 3}} << QRect(5, 3, 1, 1);
        QTest::newRow("corners") << QList<QPoint>{{0, 0}, {9, 7}} << QRect(0, 0, 10, 8);
        QTest::newRow("diagonal") << QList<QPoint>{{2, 6}, {7, 1}} << QRect(2, 1, 6, 6);
    }
    void changedRectangle()
    {
        QFETCH(QList<QPoint>, changes);
        QFETCH(QRect, rect);
        std::vector<uint8_t> before(10 * 8 * 4, 0), after = before;
        for (const QPoint& point : changes)
            after[size_t((point.y() * 10 + point.x()) * 4 + 1)] = 1;
        QCOMPARE(WindowsGifWriter::ChangedRect(before, after, 10, 8), rect);
    }

    void fewColoursStayExact()
    {
        // Four colours fit any palette: the dither has nothing to spread.
        QByteArray bgra(8 * 8 * 4, '\0');
        const uint32_t colors[] = {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF80FF00};
        for (int i = 0; i < 64; ++i)
            std::memcpy(bgra.data() + i * 4, &colors[(i / 3) % 4], 4);
        const WindowsGifWriter::Palette palette = WindowsGifWriter::MedianCut(Bytes(bgra), 64);
        QCOMPARE(palette.Colors.size(), size_t(4));
        const std::vector<uint8_t> indices = WindowsGifWriter::Dither(Bytes(bgra), 8, 8, palette);
        for (int i = 0; i < 64; ++i) {
            const uint32_t rgb = palette.Colors[indices[size_t(i)]];
            QCOMPARE(rgb | 0xFF000000u, colors[(i / 3) % 4]);
        }
    }
};

QTEST_GUILESS_MAIN(tst_WindowsGifWriter)
#include "tst_WindowsGifWriter.moc"
