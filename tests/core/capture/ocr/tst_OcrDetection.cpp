#include "core/capture/ocr/OcrDetection.h"

#include <QTest>

#include <opencv2/imgproc.hpp>

using Ostrane::Core::Capture::OcrDetection;
using Ostrane::Core::Capture::OcrQuad;

Q_DECLARE_METATYPE(OcrQuad)

namespace {

// A probability map of rows x columns, zero but for the given blocks.
cv::Mat Map(int rows, int columns)
{
    return cv::Mat::zeros(rows, columns, CV_32FC1);
}

void Fill(cv::Mat& map, cv::Rect block, float value)
{
    map(block).setTo(cv::Scalar(value));
}

QList<OcrQuad> Postprocess(const cv::Mat& map)
{
    return OcrDetection::PostprocessDet(map, 1.0f, 1.0f, map.cols, map.rows);
}

} // namespace

class tst_OcrDetection : public QObject
{
    Q_OBJECT

private slots:
    void pagePreparation_data();
    void pagePreparation();
    void detectionTensorNormalisesInBgrOrder();
    void contours_data();
    void contours();
    void theContourLimitStopsExamining_data();
    void theContourLimitStopsExamining();
    void boxesScaleIntoPaddedPixelsAndClamp();
    void orderBoxPoints_data();
    void orderBoxPoints();
    void cropRegion_data();
    void cropRegion();
};

void tst_OcrDetection::pagePreparation_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("padded");
    QTest::addColumn<QSize>("tensor");
    QTest::newRow("400x100 enlarged") << QSize(400, 100) << 2 << QSize(840, 240) << QSize(960, 288);
    QTest::newRow("500x150 kept") << QSize(500, 150) << 1 << QSize(540, 190) << QSize(960, 352);
    QTest::newRow("499 columns enlarged") << QSize(499, 300) << 2 << QSize(1038, 640) << QSize(960, 576);
    QTest::newRow("149 rows enlarged") << QSize(800, 149) << 2 << QSize(1640, 338) << QSize(960, 192);
    QTest::newRow("1280x720") << QSize(1280, 720) << 1 << QSize(1320, 760) << QSize(960, 544);
    QTest::newRow("a sliver keeps 32") << QSize(4000, 500) << 1 << QSize(4040, 540) << QSize(960, 128);
    QTest::newRow("a thread keeps 32") << QSize(3000, 2) << 2 << QSize(6040, 44) << QSize(960, 32);
}

void tst_OcrDetection::pagePreparation()
{
    QFETCH(QSize, page);
    QFETCH(int, scale);
    QFETCH(QSize, padded);
    QFETCH(QSize, tensor);
    const cv::Mat image(page.height(), page.width(), CV_8UC3, cv::Scalar(200, 100, 50));
    const OcrDetection::PreparedPage prepared = OcrDetection::PreparePage(image);
    QCOMPARE(prepared.Scale, scale);
    QCOMPARE(QSize(prepared.Padded.cols, prepared.Padded.rows), padded);
    const OcrDetection::DetectionInput input = OcrDetection::PreprocessDet(prepared.Padded);
    QCOMPARE(QSize(input.ResizedWidth, input.ResizedHeight), tensor);
    QCOMPARE(input.Tensor.size(), std::size_t(3) * tensor.width() * tensor.height());
    QCOMPARE(input.Ratio, float(tensor.width()) / float(padded.width()));
}

void tst_OcrDetection::detectionTensorNormalisesInBgrOrder()
{
    // Blue 255, green 0, red 128, stored blue first.
    const cv::Mat image(64, 64, CV_8UC3, cv::Scalar(255, 0, 128));
    const OcrDetection::DetectionInput input = OcrDetection::PreprocessDet(image);
    QCOMPARE(input.ResizedWidth, 960);
    const std::size_t plane = std::size_t(960) * 960;
    QVERIFY(qAbs(input.Tensor[0] - (1.0f - 0.485f) / 0.229f) < 1e-5f);
    QVERIFY(qAbs(input.Tensor[plane + 5] - (0.0f - 0.456f) / 0.224f) < 1e-5f);
    QVERIFY(qAbs(input.Tensor[2 * plane + plane - 1] - (128.0f / 255.0f - 0.406f) / 0.225f) < 1e-5f);
}

void tst_OcrDetection::contours_data()
{
    QTest::addColumn<QRect>("block");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("kept");
    // A 4 x 4 block traces a contour of area 9.
    QTest::newRow("area 9 dropped") << QRect(50, 50, 4, 4) << 1.0f << false;
    QTest::newRow("area 16 kept") << QRect(50, 50, 5, 5) << 1.0f << true;
    QTest::newRow("mean 0.44 dropped") << QRect(20, 40, 100, 20) << 0.44f << false;
    QTest::newRow("mean 0.46 kept") << QRect(20, 40, 100, 20) << 0.46f << true;
    QTest::newRow("below the threshold unseen") << QRect(20, 40, 100, 20) << 0.19f << false;
    QTest::newRow("a page-covering box dropped") << QRect(0, 0, 200, 160) << 1.0f << false;
    QTest::newRow("a full-width line kept") << QRect(0, 60, 200, 20) << 1.0f << true;
    QTest::newRow("a full-height column kept") << QRect(80, 0, 20, 160) << 1.0f << true;
}

void tst_OcrDetection::contours()
{
    QFETCH(QRect, block);
    QFETCH(float, value);
    QFETCH(bool, kept);
    cv::Mat map = Map(160, 200);
    Fill(map, cv::Rect(block.x(), block.y(), block.width(), block.height()), value);
    const QList<OcrQuad> boxes = Postprocess(map);
    QCOMPARE(boxes.size(), kept ? 1 : 0);
    if (!kept)
        return;
    // The rectangle grew by the unclip distance on every side and stays on
    // the page.
    const OcrQuad& box = boxes.first();
    QVERIFY(box[0].x <= float(block.x()) && box[0].y <= float(block.y()));
    QVERIFY(box[2].x >= float(block.right()) && box[2].y >= float(block.bottom()));
    for (const cv::Point2f& point : box)
        QVERIFY(point.x >= 0 && point.x <= 200 && point.y >= 0 && point.y <= 160);
}

void tst_OcrDetection::theContourLimitStopsExamining_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("boxes");
    QTest::newRow("2999") << 2999 << 2999;
    QTest::newRow("3000") << 3000 << 3000;
    QTest::newRow("3001") << 3001 << 3000;
}

void tst_OcrDetection::theContourLimitStopsExamining()
{
    QFETCH(int, blocks);
    QFETCH(int, boxes);
    constexpr int PerRow = 60;
    cv::Mat map = Map(8 * (blocks / PerRow + 1), 8 * PerRow);
    for (int i = 0; i < blocks; ++i)
        Fill(map, cv::Rect(8 * (i % PerRow), 8 * (i / PerRow), 5, 5), 1.0f);
    QCOMPARE(Postprocess(map).size(), boxes);
}

void tst_OcrDetection::boxesScaleIntoPaddedPixelsAndClamp()
{
    cv::Mat map = Map(32, 64);
    Fill(map, cv::Rect(0, 10, 30, 10), 1.0f);
    const QList<OcrQuad> boxes = OcrDetection::PostprocessDet(map, 2.0f, 3.0f, 128, 96);
    QCOMPARE(boxes.size(), 1);
    const OcrQuad& box = boxes.first();
    QCOMPARE(box[0].x, 0.0f);
    // The unclipped right end, 33.8 map columns, scaled by 2.
    QVERIFY(box[1].x > 66.0f && box[1].x < 69.0f);
    QVERIFY(box[0].y < 30.0f && box[3].y > 57.0f);
}

void tst_OcrDetection::orderBoxPoints_data()
{
    QTest::addColumn<OcrQuad>("input");
    QTest::addColumn<OcrQuad>("ordered");
    const cv::Point2f tl(10, 10), tr(50, 10), br(50, 30), bl(10, 30);
    QTest::newRow("in order") << OcrQuad{tl, tr, br, bl} << OcrQuad{tl, tr, br, bl};
    QTest::newRow("reversed") << OcrQuad{bl, br, tr, tl} << OcrQuad{tl, tr, br, bl};
    QTest::newRow("shuffled") << OcrQuad{br, tl, bl, tr} << OcrQuad{tl, tr, br, bl};
    // A square turned by 45 degrees: top and left tie on x + y, top and
    // right on y - x; each tie goes to the earlier point.
    const cv::Point2f top(20, 0), right(40, 20), bottom(20, 40), left(0, 20);
    QTest::newRow("diamond from the top") << OcrQuad{top, right, bottom, left} << OcrQuad{top, top, right, bottom};
    QTest::newRow("diamond from the left") << OcrQuad{left, top, right, bottom} << OcrQuad{left, top, right, left};
}

void tst_OcrDetection::orderBoxPoints()
{
    QFETCH(OcrQuad, input);
    QFETCH(OcrQuad, ordered);
    const OcrQuad result = OcrDetection::OrderBoxPoints(input);
    for (std::size_t i = 0; i < 4; ++i)
        QCOMPARE(std::pair(result[i].x, result[i].y), std::pair(ordered[i].x, ordered[i].y));
}

void tst_OcrDetection::cropRegion_data()
{
    QTest::addColumn<OcrQuad>("quad");
    QTest::addColumn<QSize>("size");
    QTest::newRow("a line") << OcrQuad{{{10, 20}, {110.9f, 20}, {110.9f, 50}, {10, 50}}} << QSize(100, 30);
    QTest::newRow("thinner than 4 pixels") << OcrQuad{{{10, 20}, {12, 20}, {12, 21}, {10, 21}}} << QSize(4, 4);
}

void tst_OcrDetection::cropRegion()
{
    QFETCH(OcrQuad, quad);
    QFETCH(QSize, size);
    cv::Mat padded(100, 200, CV_8UC3, cv::Scalar(255, 255, 255));
    padded(cv::Rect(10, 20, 50, 30)).setTo(cv::Scalar(0, 0, 255));
    const cv::Mat crop = OcrDetection::CropRegion(padded, quad);
    QCOMPARE(QSize(crop.cols, crop.rows), size);
    QCOMPARE(crop.type(), CV_8UC3);
    if (size.width() > 10) {
        // Upright: the red block is on the left, white on the right.
        QCOMPARE(crop.at<cv::Vec3b>(15, 5), cv::Vec3b(0, 0, 255));
        QCOMPARE(crop.at<cv::Vec3b>(15, 90), cv::Vec3b(255, 255, 255));
    }
}

QTEST_GUILESS_MAIN(tst_OcrDetection)
#include "tst_OcrDetection.moc"
