#include "longscroll/stitching/ImageStitcher.h"

#include "../tools/ScrollPage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <thread>

using namespace Ostrane::LongScroll;

namespace {

enum class Page
{
    Coded,
    Flat,
    Periodic,
};

// Gray rows whose means repeat every 10 rows while their pixels never do:
// neighbouring columns carry +d and -d, so the profile sees only the period.
QImage PeriodicPage(int width, int height)
{
    QImage page(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        const int base = 60 + 12 * (y % 10);
        auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x + 1 < width; x += 2) {
            const int d = random.bounded(2) ? 30 : -30;
            row[x] = qRgb(base + d, base + d, base + d);
            row[x + 1] = qRgb(base - d, base - d, base - d);
        }
    }
    return page;
}

// Two frames of the page: the previous at 0, the current step lines on.
std::pair<QImage, QImage> Frames(Page kind, ScrollAxis axis, int along, int cross, int step)
{
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const int start = step < 0 ? -step : 0;
    QImage page;
    const int length = along + std::abs(step) + 1;
    if (kind == Page::Periodic) {
        page = PeriodicPage(cross, length);
    } else {
        Tamrix::Test::ScrollPage::PageOptions options;
        options.Horizontal = horizontal;
        options.Size = horizontal ? QSize(length, cross) : QSize(cross, length);
        page = Tamrix::Test::ScrollPage::Generate(options);
        if (kind == Page::Flat)
            page.fill(qRgb(90, 120, 150));
    }
    const auto crop = [&](int at) {
        return horizontal ? page.copy(at, 0, along, cross) : page.copy(0, at, cross, along);
    };
    return {crop(start), crop(start + step)};
}

} // namespace

class tst_ImageStitcherProfile : public QObject
{
    Q_OBJECT

private slots:
    // Diagnostics follow the locale, except the margin the worker reads back.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void estimators_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("along");
        QTest::addColumn<int>("cross");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("maxShift");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("score");

        const int coded = int(Page::Coded);
        const int v = int(ScrollAxis::Vertical);
        const int h = int(ScrollAxis::Horizontal);
        QTest::newRow("fast forward 60") << false << coded << v << 900 << 480 << 60 << 450 << 0 << "FastPath1D" << 60
                                         << 1.0;
        QTest::newRow("fast back 75") << false << coded << v << 900 << 480 << -75 << 450 << 0 << "FastPath1D" << -75
                                      << 1.0;
        QTest::newRow("fast sideways 90")
            << false << coded << h << 1000 << 240 << 90 << 480 << 0 << "FastPath1D" << 90 << 1.0;
        QTest::newRow("+1 scans from 1: peak at 1")
            << false << coded << v << 600 << 480 << 1 << 160 << 1 << "FastPathBoundary" << 0 << 1.0;
        QTest::newRow("+1 scans to 160: peak at 160")
            << false << coded << v << 600 << 480 << 160 << 160 << 1 << "FastPathBoundary" << 0 << 1.0;
        QTest::newRow("-1 scans to -1: peak at -1")
            << false << coded << v << 600 << 480 << -1 << 160 << -1 << "FastPathBoundary" << 0 << 1.0;
        QTest::newRow("none: 1 is no boundary")
            << false << coded << v << 600 << 480 << 1 << 160 << 0 << "FastPath1D" << 1 << 1.0;
        QTest::newRow("none: -1 is no boundary")
            << false << coded << v << 600 << 480 << -1 << 160 << 0 << "FastPath1D" << -1 << 1.0;
        QTest::newRow("none: -160 is") << false << coded << v << 600 << 480 << -160 << 160 << 0 << "FastPathBoundary"
                                       << 0 << 1.0;
        QTest::newRow("flat") << false << int(Page::Flat) << v << 600 << 480 << 30 << 160 << 0 << "FastPathLowScore"
                              << 0 << 0.0;
        QTest::newRow("along 63") << false << coded << v << 63 << 480 << 5 << 160 << 0 << "FastPathSizeMismatch" << 0
                                  << 0.0;
        QTest::newRow("cross 7") << false << coded << v << 600 << 7 << 5 << 160 << 0 << "FastPathSizeMismatch" << 0
                                 << 0.0;
        QTest::newRow("no shift") << false << coded << v << 600 << 480 << 30 << 0 << 0 << "FastPathInvalidFrame" << 0
                                  << 0.0;
        QTest::newRow("periodic is ambiguous")
            << false << int(Page::Periodic) << v << 600 << 100 << 12 << 20 << 1 << "FastPathAmbiguous" << 0 << -1.0;
        QTest::newRow("wide: one peak") << true << coded << v << 900 << 480 << 200 << 480 << 0 << "Wide1D" << 200
                                        << 1.0;
        QTest::newRow("wide: two peaks, pixels pick")
            << true << int(Page::Periodic) << v << 600 << 100 << 12 << 20 << 1 << "Wide2D" << 12 << -1.0;
        QTest::newRow("wide: boundary") << true << coded << v << 600 << 480 << 160 << 160 << 1 << "WideBoundary" << 0
                                        << 1.0;
        QTest::newRow("wide: flat") << true << int(Page::Flat) << v << 600 << 480 << 30 << 160 << 0 << "WideLowScore"
                                    << 0 << 0.0;
        QTest::newRow("wide: along 63") << true << coded << v << 63 << 480 << 5 << 160 << 0 << "WideSizeMismatch" << 0
                                        << 0.0;
    }
    void estimators()
    {
        QFETCH(bool, wide);
        QFETCH(int, page);
        QFETCH(int, axis);
        QFETCH(int, along);
        QFETCH(int, cross);
        QFETCH(int, step);
        QFETCH(int, maxShift);
        QFETCH(int, direction);
        QFETCH(QString, reason);
        QFETCH(int, delta);
        QFETCH(double, score);

        const auto [previous, current] = Frames(Page(page), ScrollAxis(axis), along, cross, step);
        const std::optional<int> expected = direction == 0 ? std::nullopt : std::optional<int>(direction);
        int best = -1;
        int runnerUp = -1;
        const ScrollEstimate estimate =
            wide ? ImageStitcher::EstimateWidePath(previous, current, ScrollAxis(axis), maxShift, expected, best,
                                                   runnerUp)
                 : ImageStitcher::EstimateFastPath(previous, current, ScrollAxis(axis), maxShift, expected);
        QCOMPARE(estimate.Reason, reason);
        QCOMPARE(estimate.IsReliable, delta != 0);
        QCOMPARE(estimate.ViewportDeltaAlong, delta);
        QCOMPARE(estimate.StaticLeading, 0);
        QCOMPARE(estimate.StaticTrailing, 0);
        if (score >= 0)
            QVERIFY2(std::abs(estimate.Score - score) < 1e-6, qPrintable(estimate.ToString()));
        if (estimate.Reason == u"FastPath1D") {
            static const QRegularExpression margin(QStringLiteral("^margin=\\d\\.\\d\\d$"));
            QVERIFY2(margin.match(estimate.Diagnostics).hasMatch(), qPrintable(estimate.Diagnostics));
            QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("FastPath1D"));
            QCOMPARE(ImageStitcher::GetLastDeltaScore(), estimate.Diagnostics);
        }
        if (estimate.Reason == u"Wide2D") {
            QVERIFY2(estimate.Diagnostics.startsWith(QStringLiteral("mad=0,0/")), qPrintable(estimate.Diagnostics));
            QCOMPARE(QSet<int>({best, runnerUp}), QSet<int>({2, 12}));
        }
    }

    // The scan's best value is the correlation at its shift to the last bit,
    // on a pair whose noise keeps it below 1.
    void theScanScoresAShiftAsTheCorrelationDoes_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("direction");
        QTest::newRow("down") << int(ScrollAxis::Vertical) << 70 << 0;
        QTest::newRow("up, told") << int(ScrollAxis::Vertical) << -45 << -1;
        QTest::newRow("right, told") << int(ScrollAxis::Horizontal) << 33 << 1;
    }
    void theScanScoresAShiftAsTheCorrelationDoes()
    {
        QFETCH(int, axis);
        QFETCH(int, step);
        QFETCH(int, direction);
        auto [previous, current] = Frames(Page::Coded, ScrollAxis(axis), 700, 300, step);
        QRandomGenerator random(3);
        for (int y = 0; y < current.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(current.scanLine(y));
            for (int x = 0; x < current.width(); x += 1 + int(random.bounded(3))) {
                const int v = std::clamp(qGray(row[x]) + int(random.bounded(41)) - 20, 0, 255);
                row[x] = qRgb(v, v, v);
            }
        }
        const ScrollEstimate estimate = ImageStitcher::EstimateFastPath(
            previous, current, ScrollAxis(axis), 240, direction == 0 ? std::nullopt : std::optional<int>(direction));
        QCOMPARE(estimate.ViewportDeltaAlong, step);
        const std::vector<float> a = *ImageStitcher::ExtractBrightnessProfile(previous, ScrollAxis(axis));
        const std::vector<float> b = *ImageStitcher::ExtractBrightnessProfile(current, ScrollAxis(axis));
        const double expected = ImageStitcher::ProfileCrossCorrelation(a, b, step, 700 / 3);
        QVERIFY2(expected < 1.0, qPrintable(QString::number(expected, 'g', 17)));
        QVERIFY2(estimate.Score == expected, qPrintable(QString::number(estimate.Score, 'g', 17) + QLatin1Char(' ') +
                                                        QString::number(expected, 'g', 17)));
    }

    // The wide path's scores are its own pair's and search's, whatever the
    // fast path scanned on the thread before: the same as on a thread that
    // scanned nothing yet.
    void theWidePathScansItsOwnPair_data()
    {
        QTest::addColumn<int>("scannedStep");
        QTest::addColumn<int>("scannedShift");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("maxShift");
        QTest::newRow("after another pair") << 40 << 240 << 70 << 240;
        QTest::newRow("after the same pair") << 70 << 240 << 70 << 240;
        QTest::newRow("after the same pair, searched wider") << 70 << 200 << 70 << 240;
        QTest::newRow("after the same pair backwards") << 70 << 240 << -70 << 240;
    }
    void theWidePathScansItsOwnPair()
    {
        QFETCH(int, scannedStep);
        QFETCH(int, scannedShift);
        QFETCH(int, step);
        QFETCH(int, maxShift);
        const ScrollAxis axis = ScrollAxis::Vertical;
        const auto [before, after] = Frames(Page::Coded, axis, 700, 300, scannedStep);
        // The backward pair is the forward one swapped.
        auto [previous, current] = Frames(Page::Coded, axis, 700, 300, std::abs(step));
        if (step < 0)
            std::swap(previous, current);
        const auto wide = [&, &previous = previous, &current = current](int& best, int& runnerUp) {
            return ImageStitcher::EstimateWidePath(previous, current, axis, maxShift, std::nullopt, best, runnerUp);
        };
        int freshBest = 0;
        int freshRunnerUp = 0;
        ScrollEstimate fresh;
        std::thread([&] { fresh = wide(freshBest, freshRunnerUp); }).join();
        QCOMPARE(fresh.ViewportDeltaAlong, step);

        (void)ImageStitcher::EstimateFastPath(before, after, axis, scannedShift, std::nullopt);
        int best = 0;
        int runnerUp = 0;
        const ScrollEstimate again = wide(best, runnerUp);
        QCOMPARE(again.Reason, fresh.Reason);
        QCOMPARE(again.ViewportDeltaAlong, fresh.ViewportDeltaAlong);
        QVERIFY2(again.Score == fresh.Score, qPrintable(QString::number(again.Score, 'g', 17) + QLatin1Char(' ') +
                                                        QString::number(fresh.Score, 'g', 17)));
        QCOMPARE(best, freshBest);
        QCOMPARE(runnerUp, freshRunnerUp);
    }

    void appendEdgeComparesTheBandBesideTheNewLines()
    {
        // Random rows, except current rows 40..63 repeat previous rows 0..23.
        QRandomGenerator random(3);
        QImage previous(480, 600, QImage::Format_RGB32);
        QImage current(480, 600, QImage::Format_RGB32);
        for (QImage* image : {&previous, &current})
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 480; ++x)
                    image->setPixel(x, y, random.generate() | 0xff000000u);
        for (int y = 0; y < 24; ++y)
            std::memcpy(current.scanLine(40 + y), previous.constScanLine(y), size_t(previous.bytesPerLine()));
        QCOMPARE(ImageStitcher::AppendEdgeMad(previous, current, ScrollAxis::Vertical, -40, 24), 0.0);
        QImage outside = current;
        outside.scanLine(64)[0] ^= 0xff;
        outside.scanLine(39)[0] ^= 0xff;
        QCOMPARE(ImageStitcher::AppendEdgeMad(previous, outside, ScrollAxis::Vertical, -40, 24), 0.0);
        QImage inside = current;
        std::memset(inside.scanLine(63), 0, size_t(inside.bytesPerLine()));
        QVERIFY(ImageStitcher::AppendEdgeMad(previous, inside, ScrollAxis::Vertical, -40, 24) > 0.0);
        QVERIFY(std::isinf(
            ImageStitcher::AppendEdgeMad(previous, current.copy(0, 0, 479, 600), ScrollAxis::Vertical, -40, 24)));
    }

    void fullOverlapNeedsThirtyTwoLines()
    {
        const auto [previous, current] = Frames(Page::Coded, ScrollAxis::Vertical, 200, 480, 168);
        QCOMPARE(ImageStitcher::FullOverlapMad(previous, current, ScrollAxis::Vertical, 168), 0.0);
        QVERIFY(std::isinf(ImageStitcher::FullOverlapMad(previous, current, ScrollAxis::Vertical, 169)));
    }
};

QTEST_GUILESS_MAIN(tst_ImageStitcherProfile)
#include "tst_ImageStitcherProfile.moc"
