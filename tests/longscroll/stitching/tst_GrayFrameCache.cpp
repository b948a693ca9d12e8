// Gray forms of frames kept for the next estimator and the next pair: what
// they give must be what a fresh conversion of the frame's pixels gives now.
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/ImageStitcher.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

using namespace Ostrane::LongScroll;

namespace {

QImage Noise(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | (random.generate() & 0x00FFFFFFu);
    }
    return image;
}

bool Equal(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

} // namespace

class GrayFrameCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { GrayFrameCache::Clear(); }

    void aFrameWrittenAfterItsConversionIsConvertedAgain_data()
    {
        QTest::addColumn<int>("write");
        QTest::newRow("untouched") << 0;
        QTest::newRow("pixel set") << 1;
        QTest::newRow("rows copied into its bits") << 2;
        QTest::newRow("painted over") << 3;
    }
    void aFrameWrittenAfterItsConversionIsConvertedAgain()
    {
        QFETCH(int, write);
        QImage frame = Noise({320, 240}, 7);
        const QImage other = Noise({320, 240}, 8);
        const cv::Mat before = GrayFrameCache::OpenCvGray(frame, 320, 240);
        const QByteArray profileBefore = QByteArray(
            reinterpret_cast<const char*>(ImageStitcher::ExtractBrightnessProfile(frame, ScrollAxis::Vertical)->data()),
            240 * 4);
        QVERIFY(GrayFrameCache::BrightnessProfile(frame, ScrollAxis::Vertical));
        if (write == 1)
            frame.setPixel(5, 5, 0xFF102030u);
        else if (write == 2)
            std::memcpy(frame.bits(), other.constBits(), size_t(other.sizeInBytes()));
        else if (write == 3)
            QPainter(&frame).fillRect(0, 100, 320, 40, Qt::red);
        QVERIFY(
            Equal(GrayFrameCache::OpenCvGray(frame, 320, 240), ImageStitcher::CreateGrayMatForOpenCv(frame, 320, 240)));
        const std::vector<float> fresh = *ImageStitcher::ExtractBrightnessProfile(frame, ScrollAxis::Vertical);
        QCOMPARE(*GrayFrameCache::BrightnessProfile(frame, ScrollAxis::Vertical), fresh);
        cv::Mat half;
        cv::resize(ImageStitcher::CreateGrayMatForOpenCv(frame, 320, 240), half, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        QVERIFY(Equal(GrayFrameCache::OpenCvHalf(frame, 320, 240), half));
        // The value handed out before stays what it was.
        QVERIFY(Equal(before, ImageStitcher::CreateGrayMatForOpenCv(Noise({320, 240}, 7), 320, 240)));
        QCOMPARE(write == 0, std::memcmp(fresh.data(), profileBefore.constData(), 240 * 4) == 0);
    }

    void theNextPairFindsItsSharedFrameConverted()
    {
        const QImage a = Noise({200, 150}, 1);
        const QImage b = Noise({200, 150}, 2);
        const QImage c = Noise({200, 150}, 3);
        GrayFrameCache::OpenCvGray(a, 200, 150);
        GrayFrameCache::OpenCvGray(b, 200, 150);
        const qint64 hits = GrayFrameCache::Hits();
        GrayFrameCache::OpenCvGray(b, 200, 150);
        GrayFrameCache::OpenCvGray(c, 200, 150);
        QCOMPARE(GrayFrameCache::Hits(), hits + 1);
        // Another size of the same frame is another form.
        QCOMPARE(GrayFrameCache::OpenCvGray(b, 100, 150).cols, 100);
        QCOMPARE(GrayFrameCache::Held(), 4);
    }

    void itHoldsAtMostItsBytes()
    {
        // 1920 x 1080 gray is about 2 MB: far more frames than fit.
        for (quint32 seed = 0; seed < 24; ++seed) {
            QImage frame(1920, 1080, QImage::Format_RGB32);
            frame.fill(QColor::fromRgb(int(seed * 10), 0, 0));
            GrayFrameCache::OpenCvGray(frame, 1920, 1080);
        }
        QVERIFY(qint64(GrayFrameCache::Held()) * 1920 * 1080 <= GrayFrameCache::MaxBytes);
        QVERIFY(GrayFrameCache::Held() >= 2);
    }

    void aFailedConversionIsNotKept()
    {
        QVERIFY(GrayFrameCache::OpenCvGray(QImage(), 10, 10).empty());
        QVERIFY(GrayFrameCache::OpenCvGray(Noise({20, 20}, 1), 0, 20).empty());
        QCOMPARE(GrayFrameCache::Held(), 0);
    }
};

QTEST_GUILESS_MAIN(GrayFrameCacheTest)
#include "tst_GrayFrameCache.moc"
