// The thorough estimators: OpenCV template matching, the gray-block search,
// the sideways estimator, feature matching and the dispatch over them.
#include "longscroll/stitching/ImageStitcher.h"

#include "../tools/ScrollPage.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/core.hpp>

using namespace Ostrane::LongScroll;
namespace Page = Tamrix::Test::ScrollPage;

namespace {

// The tiles of VerifyFeatureOverlap counted one pixel at a time: every
// second line and position of each of 8 x 6 tiles, where either frame has a
// step over 15 to the pixel left of or above it; a tile of more than 11
// such pixels agrees when their mean difference is at most 18.
QString TilesOneByOne(const cv::Mat& previous, const cv::Mat& current, bool horizontal, int delta)
{
    const int along = horizontal ? previous.cols : previous.rows;
    const int cross = horizontal ? previous.rows : previous.cols;
    const auto at = [horizontal](const cv::Mat& image, int a, int c) {
        return horizontal ? int(image.at<uchar>(c, a)) : int(image.at<uchar>(a, c));
    };
    const auto edge = [](const cv::Mat& image, int x, int y) {
        const int value = image.at<uchar>(y, x);
        return std::max(std::abs(value - image.at<uchar>(y, x - 1)), std::abs(value - image.at<uchar>(y - 1, x)));
    };
    const int start = std::max(0, delta);
    const int length = along - std::abs(delta);
    int good = 0;
    int evaluated = 0;
    for (int i = 0; i < 8; ++i) {
        for (int m = 0; m < 6; ++m) {
            qint64 sum = 0;
            int counted = 0;
            for (int a = start + i * length / 8 + 1; a < start + (i + 1) * length / 8; a += 2) {
                const int b = a - delta;
                if (b < 1 || b >= along)
                    continue;
                for (int c = m * cross / 6 + 1; c < (m + 1) * cross / 6; c += 2) {
                    const int edges = horizontal ? std::max(edge(previous, a, c), edge(current, b, c))
                                                 : std::max(edge(previous, c, a), edge(current, c, b));
                    if (edges <= 15)
                        continue;
                    sum += std::abs(at(previous, a, c) - at(current, b, c));
                    ++counted;
                }
            }
            if (counted <= 11)
                continue;
            ++evaluated;
            good += double(sum) / counted <= 18.0 ? 1 : 0;
        }
    }
    return QStringLiteral("tiles=%1/%2 dynamic=%3").arg(good).arg(evaluated).arg(evaluated - good);
}

const QImage& Content(bool horizontal)
{
    static const QImage vertical = Page::Generate({false, QSize(1000, 4000), 0, 1});
    static const QImage sideways = Page::Generate({true, QSize(4000, 600), 0, 1});
    return horizontal ? sideways : vertical;
}

// What a view of this size shows with its leading line at offset.
QImage View(bool horizontal, QSize size, int offset)
{
    const QImage& page = Content(horizontal);
    return horizontal ? page.copy(offset, 0, size.width(), size.height())
                      : page.copy(0, offset, size.width(), size.height());
}

// A frame of the vertical page with still bands painted at both ends.
QImage WithBands(int offset, QSize size, int top, int bottom)
{
    QImage frame = View(false, size, offset);
    const QImage still = View(false, size, 3000);
    for (int y = 0; y < top; ++y)
        std::memcpy(frame.scanLine(y), still.constScanLine(y), size_t(frame.bytesPerLine()));
    for (int y = size.height() - bottom; y < size.height(); ++y)
        std::memcpy(frame.scanLine(y), still.constScanLine(y), size_t(frame.bytesPerLine()));
    return frame;
}

QImage Blank(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    return image;
}

} // namespace

class ImageStitcherFull : public QObject
{
    Q_OBJECT

private slots:
    void openCvRefusesSmallFramesAndSkipsHalfSizeBelow320()
    {
        int leading = -1;
        int trailing = -1;
        QCOMPARE(ImageStitcher::EstimateScrollDeltaOpenCv(View(false, {79, 500}, 100), View(false, {79, 500}, 130),
                                                          ScrollAxis::Vertical, false, false, leading, trailing, 0,
                                                          false),
                 0);
        QCOMPARE(leading, 0);
        QCOMPARE(trailing, 0);
        // 80 x 80 is measured at full size.
        QCOMPARE(ImageStitcher::EstimateScrollDeltaOpenCv(View(false, {80, 80}, 100), View(false, {80, 80}, 110),
                                                          ScrollAxis::Vertical, false, false, leading, trailing, 0,
                                                          false),
                 10);
    }

    void openCvSignsAndRecords()
    {
        const QImage previous = View(false, {400, 400}, 500);
        const QImage back = View(false, {400, 400}, 488);
        int leading = 0;
        int trailing = 0;
        QCOMPARE(ImageStitcher::EstimateScrollDeltaOpenCv(previous, back, ScrollAxis::Vertical, false, false, leading,
                                                          trailing, 0, false),
                 -12);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("OpenCV-Upward"));
        QCOMPARE(ImageStitcher::GetLastDeltaScore(), QStringLiteral("delta=-12"));
        ImageStitcher::SetLast(QStringLiteral("Before"), QStringLiteral("x"));
        QCOMPARE(ImageStitcher::EstimateScrollDeltaOpenCv(previous, back, ScrollAxis::Vertical, false, true, leading,
                                                          trailing, 0, false),
                 0);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("Before"));
        QCOMPARE(ImageStitcher::EstimateScrollDeltaOpenCv(previous, back, ScrollAxis::Vertical, true, false, leading,
                                                          trailing, 0, false),
                 12);
        const QImage right = View(true, {500, 300}, 1030);
        QCOMPARE(ImageStitcher::EstimateScrollDeltaOpenCv(View(true, {500, 300}, 1000), right, ScrollAxis::Horizontal,
                                                          false, false, leading, trailing, 0, true),
                 30);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("OpenCV-Right"));
    }

    void stillBandsAreCapped()
    {
        int leading = 0;
        int trailing = 0;
        ImageStitcher::DetectStaticBoundsForPair(WithBands(100, {300, 600}, 200, 150),
                                                 WithBands(160, {300, 600}, 200, 150), ScrollAxis::Vertical, leading,
                                                 trailing);
        QCOMPARE(leading, 150);
        QCOMPARE(trailing, 150);
        ImageStitcher::DetectStaticBoundsForPair(WithBands(100, {300, 600}, 60, 30), WithBands(160, {300, 600}, 60, 30),
                                                 ScrollAxis::Vertical, leading, trailing);
        QCOMPARE(leading, 60);
        QCOMPARE(trailing, 30);
    }

    // Told the step, a pair's band is only lines the step cannot explain:
    // blank lines of a sparse page match wherever the page went, a header's
    // lines match only where they are. Without the step, blank lines pass.
    void stillBandsWithTheStep_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("told");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("trailing");
        QTest::newRow("sparse, step not told") << "sparse" << 60 << false << 150 << 150;
        QTest::newRow("sparse, 60 on") << "sparse" << 60 << true << 0 << 0;
        QTest::newRow("sparse, 60 back") << "sparse" << -60 << true << 0 << 0;
        QTest::newRow("header and footer, 60 on") << "bands" << 60 << true << 60 << 30;
        QTest::newRow("header and footer, 8 on") << "bands" << 8 << true << 60 << 30;
        QTest::newRow("header and footer, 30 back") << "bands" << -30 << true << 60 << 30;
        QTest::newRow("solid header and footer, 60 on") << "solid" << 60 << true << 60 << 30;
        QTest::newRow("solid header and footer, 8 on") << "solid" << 8 << true << 60 << 30;
    }
    void stillBandsWithTheStep()
    {
        QFETCH(QString, page);
        QFETCH(int, step);
        QFETCH(bool, told);
        QFETCH(int, leading);
        QFETCH(int, trailing);
        const QSize size(600, 600);
        QImage previous;
        QImage current;
        if (page == u"sparse") {
            // Marks far apart on blank rows, and no still band.
            const QImage sparse = Page::GenerateSparse(QSize(600, 2000));
            previous = sparse.copy(0, 700, 600, 600);
            current = sparse.copy(0, 700 + step, 600, 600);
        } else {
            previous = WithBands(100, size, 60, 30);
            current = WithBands(100 + step, size, 60, 30);
            if (page == u"solid") {
                for (QImage* frame : {&previous, &current}) {
                    for (int y = 0; y < 60; ++y)
                        std::fill_n(reinterpret_cast<QRgb*>(frame->scanLine(y)), 600, qRgb(40, 60, 160));
                    for (int y = 570; y < 600; ++y)
                        std::fill_n(reinterpret_cast<QRgb*>(frame->scanLine(y)), 600, qRgb(160, 60, 40));
                }
            }
        }
        int lead = -1;
        int trail = -1;
        ImageStitcher::DetectStaticBoundsForPair(previous, current, ScrollAxis::Vertical, lead, trail, told ? step : 0);
        QCOMPARE(lead, leading);
        QCOMPARE(trail, trailing);
    }

    // The pair's bands read only the rows they reach; they are the bands of
    // the whole gray images, capped.
    void stillBandsOfThePairAreThoseOfItsGrayImages_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("none") << false << 0 << 0;
        QTest::newRow("header and footer") << false << 60 << 30;
        QTest::newRow("capped") << false << 200 << 150;
        QTest::newRow("sideways, none") << true << 0 << 0;
        QTest::newRow("sideways, still columns") << true << 44 << 70;
    }
    void stillBandsOfThePairAreThoseOfItsGrayImages()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, top);
        QFETCH(int, bottom);
        const QSize size = horizontal ? QSize(600, 300) : QSize(300, 600);
        QImage previous = View(horizontal, size, 100);
        QImage current = View(horizontal, size, 157);
        const QImage still = View(horizontal, size, 1500);
        // Still lines at both ends, with noise within the row match's tolerance.
        QRandomGenerator random(5);
        const int along = horizontal ? size.width() : size.height();
        for (int k = 0; k < along; ++k) {
            if (k >= top && k < along - bottom)
                continue;
            for (int c = 0; c < (horizontal ? size.height() : size.width()); ++c) {
                const int x = horizontal ? k : c;
                const int y = horizontal ? c : k;
                previous.setPixel(x, y, still.pixel(x, y));
                const QRgb pixel = still.pixel(x, y);
                const int d = int(random.bounded(13)) - 6;
                current.setPixel(x, y,
                                 qRgb(std::clamp(qRed(pixel) + d, 0, 255), std::clamp(qGreen(pixel) + d, 0, 255),
                                      std::clamp(qBlue(pixel) + d, 0, 255)));
            }
        }
        const cv::Mat a = ImageStitcher::CreateGrayMatForOpenCv(previous, size.width(), size.height());
        const cv::Mat b = ImageStitcher::CreateGrayMatForOpenCv(current, size.width(), size.height());
        int expectedLeading = 0;
        int expectedTrailing = 0;
        if (horizontal)
            ImageStitcher::DetectStaticBoundsHorizontal(a, b, expectedLeading, expectedTrailing);
        else
            ImageStitcher::DetectStaticBounds(a, b, expectedLeading, expectedTrailing);
        expectedLeading = std::min(expectedLeading, along / 3);
        expectedTrailing = std::min(expectedTrailing, along / 3);
        if (expectedLeading + expectedTrailing > along / 2) {
            expectedLeading = std::min(expectedLeading, along / 4);
            expectedTrailing = std::min(expectedTrailing, along / 4);
        }
        int leading = -1;
        int trailing = -1;
        ImageStitcher::DetectStaticBoundsForPair(
            previous, current, horizontal ? ScrollAxis::Horizontal : ScrollAxis::Vertical, leading, trailing);
        QCOMPARE(leading, expectedLeading);
        QCOMPARE(trailing, expectedTrailing);
        QCOMPARE(leading > 0, top > 0);
        QCOMPARE(trailing > 0, bottom > 0);
    }

    // Frames narrower than 80 leave OpenCV out, so the gray-block search decides.
    void fullEstimatorSignsAndSources()
    {
        const QSize size(64, 400);
        int leading = 0;
        int trailing = 0;
        QCOMPARE(ImageStitcher::EstimateScrollDeltaLegacy(View(false, size, 500), View(false, size, 540), {}, leading,
                                                          trailing, false, false, 0),
                 40);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("GrayBlock-Downward"));
        QCOMPARE(ImageStitcher::EstimateScrollDeltaLegacy(View(false, size, 500), View(false, size, 460), {}, leading,
                                                          trailing, false, false, 0),
                 -40);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("GrayBlock-Upward"));
        QCOMPARE(ImageStitcher::EstimateScrollDeltaLegacy(View(false, size, 500), View(false, size, 460), {}, leading,
                                                          trailing, true, false, 120),
                 40);
        QVERIFY(ImageStitcher::GetLastDeltaSource().startsWith(QStringLiteral("GrayBlock-Upward")));
    }

    void fullEstimatorMicroAndLocalSteps_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("maxDelta");
        for (int step : {1, 7, 20, 32})
            QTest::addRow("%d", step) << step << 60;
    }
    void fullEstimatorMicroAndLocalSteps()
    {
        QFETCH(int, step);
        QFETCH(int, maxDelta);
        const QSize size(64, 400);
        int leading = 0;
        int trailing = 0;
        QCOMPARE(ImageStitcher::EstimateScrollDeltaLegacy(View(false, size, 500), View(false, size, 500 + step), {},
                                                          leading, trailing, false, true, maxDelta),
                 step);
        // Below max(24, 0.6 maxDelta) the blocks alone never accept.
        QVERIFY(ImageStitcher::GetLastDeltaSource() != u"GrayBlock-Downward-LocalBlocks");
    }

    void fullEstimatorRefusals()
    {
        int leading = -1;
        int trailing = -1;
        QCOMPARE(ImageStitcher::EstimateScrollDeltaLegacy(View(false, {64, 18}, 500), View(false, {64, 18}, 504), {},
                                                          leading, trailing, false, false, 0),
                 0);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("TooSmallEffectiveArea"));
        QVERIFY(leading >= 0 && trailing >= 0);
        QStringList lines;
        QCOMPARE(ImageStitcher::EstimateScrollDeltaLegacy(
                     Blank({64, 400}), Blank({64, 400}), [&](const QString& line) { lines << line; }, leading, trailing,
                     false, true, 0),
                 0);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("LowTexture"));
        QVERIFY(lines.isEmpty());
        // A blank band between textured ends.
        QImage previous = View(false, {64, 400}, 500);
        QImage current = View(false, {64, 400}, 540);
        for (QImage* image : {&previous, &current})
            for (int y = 100; y < 400; ++y)
                std::fill_n(reinterpret_cast<quint32*>(image->scanLine(y)), 64, 0xff808080U);
        QCOMPARE(ImageStitcher::EstimateScrollDeltaLegacy(previous, current, {}, leading, trailing, false, true, 0), 0);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("LowTexture"));
    }

    void horizontalLayout_data()
    {
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("trailing");
        QTest::addColumn<QList<int>>("expected");
        // A 1000-wide pair: 500 half columns.
        QTest::newRow("no still bands") << 0 << 0 << QList<int>{0, 0, 390, 160, 340};
        QTest::newRow("capped at a third, then a quarter") << 200 << 180 << QList<int>{125, 125, 195, 80, 295};
        QTest::newRow("one band") << 100 << 0 << QList<int>{100, 0, 312, 128, 372};
    }
    void horizontalLayout()
    {
        QFETCH(int, leading);
        QFETCH(int, trailing);
        QFETCH(QList<int>, expected);
        const ImageStitcher::HorizontalLayout layout = ImageStitcher::MeasureHorizontalLayout(500, leading, trailing);
        QCOMPARE((QList<int>{layout.Leading, layout.Trailing, layout.MaxSearch, layout.TemplateLength,
                             layout.TrailingTemplate}),
                 expected);
    }

    void horizontalRefusals()
    {
        const ScrollEstimate narrow =
            ImageStitcher::EstimateHorizontal(View(true, {23, 300}, 100), View(true, {23, 300}, 110), {}, 0, 0, {});
        QCOMPARE(narrow.Reason, QStringLiteral("InvalidSize"));
        QCOMPARE(narrow.Diagnostics, QStringLiteral("along=23 cross=300"));
        const ScrollEstimate mismatch =
            ImageStitcher::EstimateHorizontal(View(true, {400, 300}, 100), View(true, {400, 298}, 110), {}, 0, 0, {});
        QCOMPARE(mismatch.Reason, QStringLiteral("FrameSizeMismatch"));
        QCOMPARE(mismatch.Diagnostics, QStringLiteral("prev=400x300 current=400x298"));
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("FrameSizeMismatch"));
    }

    void horizontalMeasuresBothWays_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("direction");
        for (int step : {-200, -40, 40, 200, 390})
            for (int direction : {0, 1})
                QTest::addRow("%d dir %d", step, direction) << step << (direction ? (step < 0 ? -1 : 1) : 0);
    }
    void horizontalMeasuresBothWays()
    {
        QFETCH(int, step);
        QFETCH(int, direction);
        const QSize size(1000, 600);
        const ScrollEstimate estimate =
            ImageStitcher::EstimateHorizontal(View(true, size, 1500), View(true, size, 1500 + step),
                                              direction ? std::optional<int>(direction) : std::nullopt, 0, 0, {});
        QVERIFY2(estimate.IsReliable, qPrintable(estimate.ToString()));
        QCOMPARE(estimate.ViewportDeltaAlong, step);
        QVERIFY(ImageStitcher::GetLastDeltaSource().startsWith(QStringLiteral("GrayBlock-Horizontal")));
    }

    void horizontalDirectionMismatch()
    {
        // Told forward while the view went back: the trailing scan finds nothing that matches.
        const QSize size(1000, 600);
        const ScrollEstimate estimate =
            ImageStitcher::EstimateHorizontal(View(true, size, 1500), View(true, size, 1440), 1, 0, 0, {});
        QVERIFY(!estimate.IsReliable);
        QCOMPARE(estimate.ViewportDeltaAlong, 0);
    }

    void contourMeasureNeedsOverlapAndSamples()
    {
        const int along = 100;
        const int cross = 20;
        QByteArray a(along * cross, '\0');
        for (int i = 0; i < a.size(); ++i)
            a[i] = char((i / cross) * 7 % 200);
        double cost = 0.0;
        double edge = 0.0;
        QVERIFY(ImageStitcher::TryMeasureHorizontalContour(a, a, along, cross, 0, 0, 0, 1, 1, cost, edge));
        QCOMPARE(cost, 0.0);
        QVERIFY(edge > 0.0);
        // 22 % of the range must overlap.
        QVERIFY(!ImageStitcher::TryMeasureHorizontalContour(a, a, along, cross, 79, 0, 0, 1, 1, cost, edge));
        QVERIFY(ImageStitcher::TryMeasureHorizontalContour(a, a, along, cross, 77, 0, 0, 1, 1, cost, edge));
        // Fewer than 96 samples.
        QVERIFY(!ImageStitcher::TryMeasureHorizontalContour(a, a, along, cross, 0, 0, 0, 4, 8, cost, edge));
    }

    void featureFrameScalesLargeFrames()
    {
        const QImage frame = Page::Generate({false, QSize(1920, 1080), 0, 1});
        const ImageStitcher::FeatureFrame prepared(frame, {});
        QCOMPARE(prepared.Scale(), 0.5);
        QVERIFY(prepared.Descriptors().rows >= 6);
        const ImageStitcher::FeatureFrame small(View(false, {400, 300}, 0), {});
        QCOMPARE(small.Scale(), 1.0);
    }

    void featureMeasuresAndRefuses()
    {
        const QSize size(800, 600);
        const QImage previous = View(false, size, 1000);
        const QImage current = View(false, size, 1120);
        const ScrollEstimate moved =
            ImageStitcher::EstimateFeatureTranslation(previous, current, ScrollAxis::Vertical, std::nullopt);
        QVERIFY2(moved.IsReliable, qPrintable(moved.ToString()));
        QCOMPARE(moved.ViewportDeltaAlong, 120);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("FeatureTranslation"));
        QCOMPARE(ImageStitcher::EstimateFeatureTranslation(previous, previous, ScrollAxis::Vertical, {}).Reason,
                 QStringLiteral("FeatureFewMatches"));
        QCOMPARE(ImageStitcher::EstimateFeatureTranslation(previous, current, ScrollAxis::Vertical, -1).Reason,
                 QStringLiteral("FeatureFewMatches"));
        QCOMPARE(
            ImageStitcher::EstimateFeatureTranslation(previous, View(false, {800, 500}, 0), ScrollAxis::Vertical, {})
                .Reason,
            QStringLiteral("FeatureSizeMismatch"));
    }

    void featureRepeatedPageIsAmbiguous()
    {
        // Two copies of the same content side by side along the axis: two
        // steps verify equally.
        const QSize size(800, 600);
        const QImage block = View(false, {800, 150}, 1000);
        QImage previous(size, QImage::Format_RGB32);
        QImage current(size, QImage::Format_RGB32);
        const QImage other = View(false, {800, 150}, 2500);
        for (int y = 0; y < 600; ++y) {
            const int py = y % 300;
            const QImage& source = py < 150 ? block : other;
            std::memcpy(previous.scanLine(y), source.constScanLine(py % 150), size_t(previous.bytesPerLine()));
            const int cy = (y + 100) % 300;
            const QImage& next = cy < 150 ? block : other;
            std::memcpy(current.scanLine(y), next.constScanLine(cy % 150), size_t(current.bytesPerLine()));
        }
        const ScrollEstimate estimate =
            ImageStitcher::EstimateFeatureTranslation(previous, current, ScrollAxis::Vertical, std::nullopt);
        QVERIFY2(!estimate.IsReliable, qPrintable(estimate.ToString()));
    }

    void featureCacheReusesTheSharedFrame()
    {
        const QSize size(800, 600);
        ImageStitcher::FeatureTranslationCache cache;
        cache.Estimate(View(false, size, 1000), View(false, size, 1100), ScrollAxis::Vertical, {}, 10, 20, 0, 0);
        QCOMPARE(cache.Prepared(), 2);
        const ScrollEstimate second =
            cache.Estimate(View(false, size, 1100), View(false, size, 1250), ScrollAxis::Vertical, {}, 20, 30, 0, 0);
        QCOMPARE(cache.Prepared(), 3);
        QCOMPARE(second.ViewportDeltaAlong, 150);
        // Another crop of the same frame is prepared again.
        cache.Estimate(View(false, size, 1250), View(false, size, 1300), ScrollAxis::Vertical, {}, 30, 40, 5, 0);
        QCOMPARE(cache.Prepared(), 5);
    }

    // The tiles of the overlap agree at the true step, both ways along both
    // axes, and not a few lines off; a square that changes between the
    // frames is a dynamic tile and the rest still agree.
    void featureOverlapIsVerifiedTileByTile_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("square");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("text");
        QTest::newRow("down") << false << 1000 << 1120 << 120 << false << true << "tiles=48/48 dynamic=0";
        QTest::newRow("down, 3 off") << false << 1000 << 1120 << 117 << false << false << "tiles=0/48 dynamic=48";
        QTest::newRow("up") << false << 1120 << 1000 << -120 << false << true << "tiles=48/48 dynamic=0";
        QTest::newRow("right") << true << 1000 << 1120 << 120 << false << true << "tiles=48/48 dynamic=0";
        QTest::newRow("right, 3 off") << true << 1000 << 1120 << 117 << false << false << "tiles=0/48 dynamic=48";
        QTest::newRow("left") << true << 1120 << 1000 << -120 << false << true << "tiles=48/48 dynamic=0";
        QTest::newRow("down, a square") << false << 1000 << 1120 << 120 << true << true << "tiles=47/48 dynamic=1";
        QTest::newRow("right, a square") << true << 1000 << 1120 << 120 << true << true << "tiles=47/48 dynamic=1";
    }
    void featureOverlapIsVerifiedTileByTile()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, delta);
        QFETCH(bool, square);
        QFETCH(bool, verified);
        QFETCH(QString, text);
        const QSize size(800, 600);
        const QImage previous = View(horizontal, size, from);
        QImage current = View(horizontal, size, to);
        if (square) {
            // Mid-frame, off the tiles' borders: one tile sees it.
            for (int y = 250; y < 290; ++y)
                for (int x = 350; x < 390; ++x)
                    current.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
        QString written;
        QCOMPARE(ImageStitcher::VerifyFeatureOverlap(ImageStitcher::CreateGrayMatForOpenCv(previous, 800, 600),
                                                     ImageStitcher::CreateGrayMatForOpenCv(current, 800, 600),
                                                     horizontal, delta, written),
                 verified);
        QCOMPARE(written, text);
    }

    // On noisy frames whose tiles' mean differences spread around the limit,
    // with flat patches between the edges and odd sizes, the overlap check
    // counts what a walk over the pixels one by one counts.
    void featureOverlapCountsEveryPixel_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("delta");
        QTest::newRow("down 37") << false << 37;
        QTest::newRow("up 52") << false << -52;
        QTest::newRow("right 41") << true << 41;
        QTest::newRow("left 29") << true << -29;
        QTest::newRow("in place") << false << 0;
    }
    void featureOverlapCountsEveryPixel()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, delta);
        const int rows = 597;
        const int cols = 803;
        QRandomGenerator random(108);
        cv::Mat previous(rows, cols, CV_8UC1);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                previous.at<uchar>(y, x) = (x / 24 + y / 24) % 3 == 0 ? 128 : uchar(random.bounded(256));
        // The current frame shows the previous one's line a at a - delta,
        // with noise that grows across the frame; on the lower half far more
        // on three pixels of every 2 x 2, so that reading other pixels than
        // every second one shows.
        cv::Mat current(rows, cols, CV_8UC1);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                const int sx = horizontal ? x + delta : x;
                const int sy = horizontal ? y : y + delta;
                const int source = sx >= 0 && sx < cols && sy >= 0 && sy < rows ? previous.at<uchar>(sy, sx) : 0;
                const int spread = y >= rows / 2 && (x % 2 == 0 || y % 2 == 0) ? 120 : x * 60 / cols;
                const int noise = int(random.bounded(2 * spread + 1)) - spread;
                current.at<uchar>(y, x) = uchar(std::clamp(source + noise, 0, 255));
            }
        }
        QString written;
        (void)ImageStitcher::VerifyFeatureOverlap(previous, current, horizontal, delta, written);
        const QString expected = TilesOneByOne(previous, current, horizontal, delta);
        QCOMPARE(written, expected);
        // The noise spreads the tiles over both sides of the limit.
        QVERIFY2(!written.startsWith(QStringLiteral("tiles=0/")) && !written.endsWith(QStringLiteral("dynamic=0")),
                 qPrintable(written));
    }

    void featurePatchNearTheEdgeIsLeftOut()
    {
        const cv::Mat gray(100, 100, CV_8UC1, cv::Scalar(50));
        QVERIFY(std::isinf(ImageStitcher::FeaturePatchError(gray, gray, 5.0F, 50.0F, ScrollAxis::Vertical, 0)));
        QVERIFY(std::isinf(ImageStitcher::FeaturePatchError(gray, gray, 50.0F, 94.0F, ScrollAxis::Vertical, 0)));
        QCOMPARE(ImageStitcher::FeaturePatchError(gray, gray, 6.0F, 50.0F, ScrollAxis::Vertical, 0), 0.0);
        // The current centre moves with the step.
        QVERIFY(std::isinf(ImageStitcher::FeaturePatchError(gray, gray, 50.0F, 50.0F, ScrollAxis::Vertical, 45)));
    }

    void featureModePrefersTheEarlierOnTies()
    {
        using Shift = ImageStitcher::FeatureShift;
        const std::vector<Shift> shifts{{10, 0, {}}, {30, 0, {}}, {11, 0, {}}, {31, 0, {}}, {50, 0, {}}};
        QCOMPARE(ImageStitcher::FindFeatureMode(shifts, 2.0).Along, 10.0F);
        const std::vector<Shift> more{{10, 0, {}}, {30, 0, {}}, {31, 0, {}}, {29, 0, {}}};
        QCOMPARE(ImageStitcher::FindFeatureMode(more, 1.0).Along, 30.0F);
    }

    void dispatchRefusesAbsentFrames()
    {
        const ScrollEstimate estimate =
            ImageStitcher::Estimate(QImage(), View(false, {100, 100}, 0), ScrollAxis::Vertical, {}, 100, {}, 0);
        QCOMPARE(estimate.Reason, QStringLiteral("InvalidFrame"));
        QVERIFY(!estimate.IsReliable);
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("InvalidFrame"));
        QCOMPARE(ImageStitcher::GetLastDeltaScore(), QString());
    }

    void dispatchSearchLimits()
    {
        QCOMPARE(ImageStitcher::OpenCvSearchLimit(Blank({100, 90}), Blank({100, 100}), ScrollAxis::Vertical, 0), 64);
        QCOMPARE(ImageStitcher::OpenCvSearchLimit(Blank({100, 500}), Blank({100, 520}), ScrollAxis::Vertical, 0), 300);
        QCOMPARE(ImageStitcher::OpenCvSearchLimit(Blank({100, 500}), Blank({100, 500}), ScrollAxis::Horizontal, -5), 0);
    }

    void dispatchSignsTheStep()
    {
        const QSize size(400, 400);
        const ScrollEstimate back = ImageStitcher::Estimate(View(false, size, 500), View(false, size, 463),
                                                            ScrollAxis::Vertical, -1, 320, {}, 0);
        QVERIFY(back.IsReliable);
        QCOMPARE(back.ViewportDeltaAlong, -37);
        QCOMPARE(back.Reason, QStringLiteral("MatchAccepted"));
        QVERIFY(back.Diagnostics.startsWith(QStringLiteral("source=OpenCV-Upward delta=")));
        const ScrollEstimate unsigned_ = ImageStitcher::Estimate(View(false, size, 500), View(false, size, 537),
                                                                 ScrollAxis::Vertical, {}, 320, {}, 0);
        QCOMPARE(unsigned_.ViewportDeltaAlong, 37);
    }

    void dispatchReturnsTheHorizontalEstimateUnchanged()
    {
        // A blank pair: OpenCV finds nothing, the sideways estimator's refusal comes back as it is.
        const QImage a = Blank({400, 300});
        const ScrollEstimate viaDispatch = ImageStitcher::Estimate(a, a, ScrollAxis::Horizontal, {}, 200, {}, 0);
        const ScrollEstimate direct = ImageStitcher::EstimateHorizontal(a, a, {}, 200, 0, {});
        QCOMPARE(viaDispatch, direct);
    }
};

QTEST_GUILESS_MAIN(ImageStitcherFull)
#include "tst_ImageStitcherFull.moc"
