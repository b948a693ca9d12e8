#include "longscroll/stitching/ImageStitcher.h"
#include "longscroll/stitching/StillBandScan.h"

#include <QRandomGenerator>
#include <QTest>

#include <opencv2/core.hpp>

#include <algorithm>

using namespace Ostrane::LongScroll;

namespace {

constexpr int Width = 64;
constexpr int Height = 100;

// A gray image whose rows all differ: each row its own pattern.
QByteArray Textured(int width, int height, int seed)
{
    QByteArray gray(width * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            gray[y * width + x] = static_cast<char>((x * 37 + y * 101 + seed * 53 + (x * y) % 7 * 19) % 256);
    return gray;
}

// The image with the given rows replaced by another pattern.
QByteArray WithRowsChanged(QByteArray gray, int width, int from, int to)
{
    for (int y = from; y < to; ++y)
        for (int x = 0; x < width; ++x)
            gray[y * width + x] = static_cast<char>(static_cast<uchar>(gray[y * width + x]) ^ 0x80);
    return gray;
}

cv::Mat AsMat(QByteArray& gray, int width, int height)
{
    return cv::Mat(height, width, CV_8UC1, gray.data());
}

} // namespace

class ImageStitcherGray : public QObject
{
    Q_OBJECT

private slots:
    // Rows listed as [from, to) differ; everything else is equal.
    void leadingBands_data()
    {
        QTest::addColumn<int>("differFrom");
        QTest::addColumn<int>("differTo");
        QTest::addColumn<int>("leading");
        QTest::newRow("top row differs") << 0 << 1 << 0;
        QTest::newRow("four differing rows are bridged") << 30 << 34 << 40;
        QTest::newRow("five are not") << 30 << 35 << 30;
    }
    void leadingBands()
    {
        QFETCH(int, differFrom);
        QFETCH(int, differTo);
        QFETCH(int, leading);
        QByteArray previous = Textured(Width, Height, 1);
        // Rows from 40 on differ, apart from those under test.
        QByteArray current = WithRowsChanged(previous, Width, 40, Height);
        current = WithRowsChanged(current, Width, differFrom, differTo);
        int lead = -1;
        int trail = -1;
        ImageStitcher::DetectStaticBounds(previous, current, Width, Height, lead, trail);
        QCOMPARE(lead, differFrom == 0 ? 0 : leading);
        QCOMPARE(trail, 0);
        // The same bands, mirrored, from below.
        QByteArray flippedPrevious(previous.size(), '\0');
        QByteArray flippedCurrent(current.size(), '\0');
        for (int y = 0; y < Height; ++y) {
            std::copy_n(previous.constData() + y * Width, Width, flippedPrevious.data() + (Height - 1 - y) * Width);
            std::copy_n(current.constData() + y * Width, Width, flippedCurrent.data() + (Height - 1 - y) * Width);
        }
        ImageStitcher::DetectStaticBounds(flippedPrevious, flippedCurrent, Width, Height, lead, trail);
        QCOMPARE(trail, differFrom == 0 ? 0 : leading);
        // And on gray matrices.
        int matLead = -1;
        int matTrail = -1;
        ImageStitcher::DetectStaticBounds(AsMat(previous, Width, Height), AsMat(current, Width, Height), matLead,
                                          matTrail);
        QCOMPARE(matLead, differFrom == 0 ? 0 : leading);
    }

    void identicalFramesGiveHalfTheHeightFromEachSide()
    {
        QByteArray gray = Textured(Width, Height, 2);
        int lead = 0;
        int trail = 0;
        ImageStitcher::DetectStaticBounds(gray, gray, Width, Height, lead, trail);
        QCOMPARE(lead, Height / 2);
        QCOMPARE(trail, Height / 2);
        cv::Mat image = AsMat(gray, Width, Height);
        ImageStitcher::DetectStaticBoundsHorizontal(image, image, lead, trail);
        QCOMPARE(lead, Width / 2);
        QCOMPARE(trail, Width / 2);
        ImageStitcher::DetectStaticBounds(cv::Mat(), image, lead, trail);
        QCOMPARE(lead, 0);
        QCOMPARE(trail, 0);
    }

    // Sampled every fourth column: 16 samples of a 64-wide row.
    void rowMatchTolerance_data()
    {
        QTest::addColumn<int>("offCount");
        QTest::addColumn<int>("offBy");
        QTest::addColumn<int>("smallNoise");
        QTest::addColumn<bool>("matches");
        QTest::newRow("noise of 8 everywhere") << 0 << 0 << 8 << true;
        QTest::newRow("noise of 9 everywhere") << 0 << 0 << 9 << false;
        QTest::newRow("2 of 16 far off") << 2 << 60 << 0 << true;
        QTest::newRow("3 of 16 far off") << 3 << 60 << 0 << false;
        QTest::newRow("2 of 16 far off beside noise of 8") << 2 << 60 << 8 << false;
    }
    void rowMatchTolerance()
    {
        QFETCH(int, offCount);
        QFETCH(int, offBy);
        QFETCH(int, smallNoise);
        QFETCH(bool, matches);
        QByteArray previous(Width, char(100));
        QByteArray current(Width, char(100 + smallNoise));
        for (int i = 0; i < offCount; ++i)
            current[i * 4] = static_cast<char>(100 + offBy);
        QCOMPARE(ImageStitcher::IsRowMatch(previous, current, Width, 0, 0), matches);
        QCOMPARE(ImageStitcher::IsRowMatchFast(reinterpret_cast<const uchar*>(previous.constData()),
                                               reinterpret_cast<const uchar*>(current.constData()), Width),
                 matches);
    }

    // Long rows, whose tail beyond the last 64 columns is sampled one by one,
    // tally as every fourth column does.
    void longRowsTallyEveryFourthColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("noise");
        QTest::newRow("1000 wide, noise up to 6") << 1000 << 6;
        QTest::newRow("1000 wide, noise up to 12") << 1000 << 12;
        QTest::newRow("1923 wide, noise up to 9") << 1923 << 9;
        QTest::newRow("130 wide, noise up to 40") << 130 << 40;
    }
    void longRowsTallyEveryFourthColumn()
    {
        QFETCH(int, width);
        QFETCH(int, noise);
        QRandomGenerator random(quint32(width + noise));
        for (int trial = 0; trial < 20; ++trial) {
            QByteArray previous(width, '\0');
            QByteArray current(width, '\0');
            RowMatchTally tally;
            for (int x = 0; x < width; ++x) {
                const int value = random.bounded(256);
                const int moved = std::clamp(value + random.bounded(2 * noise + 1) - noise, 0, 255);
                previous[x] = char(value);
                current[x] = char(moved);
                if (x % 4 == 0)
                    tally.Add(value, moved);
            }
            QCOMPARE(ImageStitcher::IsRowMatchFast(reinterpret_cast<const uchar*>(previous.constData()),
                                                   reinterpret_cast<const uchar*>(current.constData()), width),
                     tally.Matches());
        }
    }

    void flatnessTellsBlankFromText_data()
    {
        QTest::addColumn<QByteArray>("gray");
        QTest::addColumn<bool>("low");
        QTest::newRow("one colour") << QByteArray(Width * 20, char(200)) << true;
        QByteArray text(Width * 20, char(230));
        // Thin dark strokes every fourth column, as small print has.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < Width; x += 4)
                text[y * Width + x] = char(40);
        QTest::newRow("fine text") << text << false;
        QByteArray ramp(Width * 20, '\0');
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < Width; ++x)
                ramp[y * Width + x] = static_cast<char>(100 + x / 16);
        QTest::newRow("a faint ramp") << ramp << true;
    }
    void flatnessTellsBlankFromText()
    {
        QFETCH(QByteArray, gray);
        QFETCH(bool, low);
        QCOMPARE(ImageStitcher::IsLowVariance(gray, Width, 20, 0, 20), low);
        QVERIFY(ImageStitcher::IsLowVariance(gray, Width, 20, 0, 0));
    }

    void theGrayValueWeighsRedGreenBlue()
    {
        const uchar pixel[] = {10, 200, 50, 255};
        QCOMPARE(ImageStitcher::ToGray(pixel, 0), (38 * 50 + 75 * 200 + 15 * 10) >> 7);
        QCOMPARE(ImageStitcher::ResolveLockFormat(QImage(2, 2, QImage::Format_RGB888)), QImage::Format_ARGB32);
        QCOMPARE(ImageStitcher::ResolveLockFormat(QImage(2, 2, QImage::Format_ARGB32_Premultiplied)),
                 QImage::Format_ARGB32_Premultiplied);
    }

    void aSubsampledCopyReadsEverySecondPixel()
    {
        // Pixel x of row y has the gray x + y.
        QImage bitmap(101, 5, QImage::Format_RGB32);
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                bitmap.setPixel(x, y, qRgb(x + y, x + y, x + y));
        QByteArray gray(51 * 3, char(7));
        QVERIFY(ImageStitcher::ExtractGrayToArray(bitmap, gray, 51, 3, 2, 2));
        const auto at = [&](int column, int row) { return static_cast<uchar>(gray[row * 51 + column]); };
        QCOMPARE(at(0, 0), uchar(0));
        QCOMPARE(at(50, 0), uchar(100));
        QCOMPARE(at(50, 2), uchar(104));
        // Rows beyond the bitmap keep what the buffer held.
        QByteArray tall(51 * 4, char(7));
        QVERIFY(ImageStitcher::ExtractGrayToArray(bitmap, tall, 51, 4, 2, 2));
        QCOMPARE(tall[3 * 51], char(7));
        QVERIFY(!ImageStitcher::ExtractGrayToArray(QImage(), tall, 51, 4, 2, 2));
    }

    void alongTheAxisARowIsAColumn()
    {
        QImage bitmap(6, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                bitmap.setPixel(x, y, qRgb(10 * x + y, 10 * x + y, 10 * x + y));
        QByteArray gray(6 * 4, '\0');
        QVERIFY(ImageStitcher::ExtractGrayAlongAxis(bitmap, gray, true, 6, 4, 1, 1));
        // Along 5, across 3: pixel (5, 3).
        QCOMPARE(static_cast<uchar>(gray[5 * 4 + 3]), uchar(53));
        QVERIFY(ImageStitcher::ExtractGrayAlongAxis(bitmap, gray, false, 4, 6, 1, 1));
        QCOMPARE(static_cast<uchar>(gray[3 * 6 + 5]), uchar(53));
    }
};

QTEST_GUILESS_MAIN(ImageStitcherGray)
#include "tst_ImageStitcherGray.moc"
