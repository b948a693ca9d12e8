#include "longscroll/stitching/TemplateMatchStitcher.h"

#include "../tools/ScrollPage.h"

#include <QTest>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

using namespace Ostrane::LongScroll;
using Tamrix::Test::ScrollPage::PageKind;
using Tamrix::Test::ScrollPage::PageScene;

namespace {

cv::Mat ToMat(const QImage& image)
{
    const cv::Mat view(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                       static_cast<size_t>(image.bytesPerLine()));
    return view.clone();
}

// Frames of a 480 x 600 page, the current truth lines on.
std::pair<cv::Mat, cv::Mat> Frames(PageKind kind, int truth, const QSize& size = QSize(480, 600))
{
    const PageScene scene(kind, false, size, 1400);
    return {ToMat(scene.Frame(400, 0)), ToMat(scene.Frame(400 + truth, 1))};
}

// A result column: 0.5 everywhere, the best at row 10 and one more dip.
cv::Mat Column(double best, int dipRow, double dip)
{
    cv::Mat result(100, 1, CV_32FC1, cv::Scalar(0.5));
    result.at<float>(10, 0) = static_cast<float>(best);
    result.at<float>(dipRow, 0) = static_cast<float>(dip);
    return result;
}

} // namespace

class TemplateMatchStitcherTest : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("bandWidth");
        QTest::addColumn<int>("bandHeight");
        QTest::addColumn<int>("maxShift");
        QTest::newRow("100 rows") << 100 << 100 << 15 << 70 << 24 << 85;
        QTest::newRow("500 x 1000") << 500 << 1000 << 75 << 350 << 140 << 850;
        QTest::newRow("narrow") << 22 << 400 << 3 << 20 << 80 << 340;
    }
    void geometry()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, side);
        QFETCH(int, bandWidth);
        QFETCH(int, bandHeight);
        QFETCH(int, maxShift);
        const TemplateMatchStitcher::Geometry geometry = TemplateMatchStitcher::Measure(columns, rows, 0, 0, 0);
        QCOMPARE(geometry.Side, side);
        QCOMPARE(geometry.BandWidth, bandWidth);
        QCOMPARE(geometry.BandHeight, bandHeight);
        QCOMPARE(geometry.MaxShift, maxShift);
        QCOMPARE(TemplateMatchStitcher::Measure(columns, rows, 0, 0, 40).MaxShift, 40);
        // Still bands count up to a third of the rows each.
        QCOMPARE(TemplateMatchStitcher::Measure(columns, rows, rows, rows, 0).Content, rows - 2 * (rows / 3));
    }

    void ambiguousMinima_data()
    {
        QTest::addColumn<int>("dipRow");
        QTest::addColumn<double>("dip");
        QTest::addColumn<bool>("ambiguous");
        QTest::newRow("within 1.8 times, 40 rows away") << 50 << 0.018 << true;
        QTest::newRow("above 1.8 times") << 50 << 0.019 << false;
        QTest::newRow("39 rows away") << 49 << 0.018 << false;
        QTest::newRow("within the slack of a perfect best") << 80 << 0.0115 << true;
    }
    void ambiguousMinima()
    {
        QFETCH(int, dipRow);
        QFETCH(double, dip);
        QFETCH(bool, ambiguous);
        const double best = dipRow == 80 ? 0.0 : 0.01;
        QCOMPARE(TemplateMatchStitcher::HasAmbiguousMinima(Column(best, dipRow, dip), best, 10, 40, 0.012), ambiguous);
        QVERIFY(!TemplateMatchStitcher::HasAmbiguousMinima(cv::Mat(2, 1, CV_32FC1, cv::Scalar(0.0)), 0.0, 0, 1, 0.5));
    }

    void aSlopeIsNoSecondMinimum()
    {
        cv::Mat result(100, 1, CV_32FC1);
        for (int i = 0; i < 100; ++i)
            result.at<float>(i, 0) = static_cast<float>(0.001 * i);
        QVERIFY(!TemplateMatchStitcher::HasAmbiguousMinima(result, 0.0, 0, 40, 0.05));
    }

    void theStepIsFound_data()
    {
        QTest::addColumn<int>("truth");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("minShift");
        QTest::addColumn<int>("step");
        QTest::newRow("forward") << 57 << 1 << 1 << 57;
        QTest::newRow("backward") << -57 << -1 << 1 << -57;
        QTest::newRow("no direction") << 57 << 0 << 1 << 57;
        QTest::newRow("the preferred side fails") << -57 << 1 << 1 << -57;
        QTest::newRow("2 with a minimum of 3") << 2 << 1 << 3 << 0;
        QTest::newRow("2 with a minimum of 2") << 2 << 1 << 2 << 2;
        QTest::newRow("still") << 0 << 0 << 3 << 0;
    }
    void theStepIsFound()
    {
        QFETCH(int, truth);
        QFETCH(int, direction);
        QFETCH(int, minShift);
        QFETCH(int, step);
        const auto [previous, current] = Frames(PageKind::Plain, truth);
        QCOMPARE(TemplateMatchStitcher::CalculateScrollOffset(previous, current, ScrollAxis::Vertical, 0, 0, minShift,
                                                              0, direction, false),
                 step);
        cv::Mat a;
        cv::Mat b;
        cv::cvtColor(previous, a, cv::COLOR_BGRA2GRAY);
        cv::cvtColor(current, b, cv::COLOR_BGRA2GRAY);
        QCOMPARE(TemplateMatchStitcher::CalculateVerticalScrollOffset(a, b, 0, 0, minShift, 0, direction, false), step);
    }

    // Searches are remembered by their pixels: the same gray matrices
    // rewritten in place with another step are searched again, and the
    // first pixels again give their step again.
    void aRewrittenFrameIsSearchedAgain()
    {
        const auto [previous, current] = Frames(PageKind::Plain, 57);
        const auto [other, moved] = Frames(PageKind::Plain, 23);
        cv::Mat a;
        cv::Mat b;
        cv::cvtColor(previous, a, cv::COLOR_BGRA2GRAY);
        cv::cvtColor(current, b, cv::COLOR_BGRA2GRAY);
        const uchar* pixels = b.data;
        QCOMPARE(TemplateMatchStitcher::CalculateVerticalScrollOffset(a, b, 0, 0, 1, 0, 1, false), 57);
        cv::cvtColor(moved, b, cv::COLOR_BGRA2GRAY);
        QCOMPARE(b.data, pixels);
        QCOMPARE(TemplateMatchStitcher::CalculateVerticalScrollOffset(a, b, 0, 0, 1, 0, 1, false), 23);
        cv::cvtColor(current, b, cv::COLOR_BGRA2GRAY);
        QCOMPARE(TemplateMatchStitcher::CalculateVerticalScrollOffset(a, b, 0, 0, 1, 0, 1, false), 57);
        TemplateMatchStitcher::ForgetSearches();
        QCOMPARE(TemplateMatchStitcher::CalculateVerticalScrollOffset(a, b, 0, 0, 1, 0, 1, false), 57);
    }

    // Rows repeating every 30 leave a second minimum 60 rows away.
    void repeatingRowsGiveNoStep()
    {
        const auto [previous, current] = Frames(PageKind::Periodic, 57);
        QCOMPARE(
            TemplateMatchStitcher::CalculateScrollOffset(previous, current, ScrollAxis::Vertical, 0, 0, 1, 0, 1, false),
            0);
    }

    void smallOrAbsentFramesGiveNoStep_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("79 columns") << QSize(79, 600);
        QTest::newRow("79 rows") << QSize(480, 79);
    }
    void smallOrAbsentFramesGiveNoStep()
    {
        QFETCH(QSize, size);
        const auto [previous, current] = Frames(PageKind::Plain, 8, size);
        QCOMPARE(
            TemplateMatchStitcher::CalculateScrollOffset(previous, current, ScrollAxis::Vertical, 0, 0, 1, 0, 1, false),
            0);
        QCOMPARE(TemplateMatchStitcher::CalculateScrollOffset(cv::Mat(), current, ScrollAxis::Vertical, 0, 0, 1, 0, 1,
                                                              false),
                 0);
    }

    void stillBandsAreLeftOut()
    {
        const PageScene scene(PageKind::StickyHeaderFooter, true, QSize(900, 480), 2000);
        const cv::Mat previous = ToMat(scene.Frame(500, 0));
        const cv::Mat current = ToMat(scene.Frame(640, 1));
        QCOMPARE(TemplateMatchStitcher::CalculateScrollOffset(previous, current, ScrollAxis::Horizontal,
                                                              PageScene::HeaderLength, PageScene::FooterLength, 1, 0, 1,
                                                              true),
                 140);
    }
};

QTEST_GUILESS_MAIN(TemplateMatchStitcherTest)
#include "tst_TemplateMatchStitcher.moc"
