#include "controls/UsageChartGeometry.h"

#include <QTest>

#include <cmath>

using namespace Ostrane::Controls;
using namespace Ostrane::Controls::UsageChartGeometry;
using Ostrane::Core::UsageDayBucket;

namespace {

// A point of the cubic from p0 to p3 at parameter u.
QPointF Bezier(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double u)
{
    const double v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

QList<QPointF> Sampled(const QPainterPath& path)
{
    QList<QPointF> samples;
    for (int i = 1; i + 2 < path.elementCount(); i += 3) {
        const QPointF p0 = path.elementAt(i - 1);
        for (int k = 0; k <= 40; ++k)
            samples.append(Bezier(p0, path.elementAt(i), path.elementAt(i + 1), path.elementAt(i + 2), k / 40.0));
    }
    return samples;
}

} // namespace

class tst_UsageChartGeometry : public QObject
{
    Q_OBJECT

private slots:
    void plotLayout_data();
    void plotLayout();
    void dataX_data();
    void dataX();
    void labelledDays_data();
    void labelledDays();
    void tangents_data();
    void tangents();
    void flatBetweenEqualCountsAndNeverBelowBaseline();
    void curvePassesThroughEveryPoint();
    void segmentHeight_data();
    void segmentHeight();
    void barWidth_data();
    void barWidth();
    void dayValues();
    void gridlinesRoundHalvesToEven();
    void hoverLabel();
    void dayAt_data();
    void dayAt();
    void nearestSeries_data();
    void nearestSeries();
};

void tst_UsageChartGeometry::plotLayout_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("area");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<double>("plotLeft");
    QTest::addColumn<double>("slotWidth");
    QTest::addColumn<int>("labelStep");

    QTest::newRow("no days") << 400.0 << 0 << true << 24.0 << 0.0 << 0.0 << 5;
    QTest::newRow("no width") << 0.0 << 7 << false << 24.0 << 0.0 << 0.0 << 5;
    // edge = min(ceil(12) + 1, 100) = 13; slot = (400 - 26) / 7.
    QTest::newRow("bars, wide slots") << 400.0 << 7 << false << 24.0 << 13.0 << 374.0 / 7 << 1;
    // A narrow control: the edge is a quarter of the width.
    QTest::newRow("bars, narrow edge") << 40.0 << 2 << false << 24.0 << 10.0 << 10.0 << 5;
    QTest::newRow("areas, one day") << 300.0 << 1 << true << 24.0 << 150.0 << 295.0 << 1;
    QTest::newRow("areas, seven days") << 365.0 << 7 << true << 24.0 << 2.5 << 60.0 << 1;
    // 2 * 20 >= 34 but 20 < 34.
    QTest::newRow("areas, step 2") << 125.0 << 7 << true << 24.0 << 2.5 << 20.0 << 2;
    // slot 5: 5 * ceil(1.25 * 24 / 5 / 5) = 5 * ceil(1.2) = 10.
    QTest::newRow("areas, step 10") << 150.0 << 30 << true << 24.0 << 2.5 << 145.0 / 29 << 10;
    // slot 10: 5 * ceil(0.6) = 5.
    QTest::newRow("areas, step 5") << 295.0 << 30 << true << 24.0 << 2.5 << 290.0 / 29 << 5;
}

void tst_UsageChartGeometry::plotLayout()
{
    QFETCH(double, width);
    QFETCH(int, days);
    QFETCH(bool, area);
    QFETCH(double, labelWidth);
    QFETCH(double, plotLeft);
    QFETCH(double, slotWidth);
    QFETCH(int, labelStep);

    const PlotLayout layout = ComputePlotLayout(width, days, area, labelWidth);
    QCOMPARE(layout.PlotLeft, plotLeft);
    QCOMPARE(layout.SlotWidth, slotWidth);
    QCOMPARE(layout.LabelStep, labelStep);
}

void tst_UsageChartGeometry::dataX_data()
{
    QTest::addColumn<bool>("area");
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("x");

    QTest::newRow("bar middle of first slot") << false << 0 << 15.0;
    QTest::newRow("bar middle of third slot") << false << 2 << 35.0;
    QTest::newRow("area first day at the plot left") << true << 0 << 10.0;
    QTest::newRow("area third day") << true << 2 << 30.0;
}

void tst_UsageChartGeometry::dataX()
{
    QFETCH(bool, area);
    QFETCH(int, day);
    QFETCH(double, x);
    QCOMPARE(DataX(PlotLayout{10, 10, 1}, day, area), x);
}

void tst_UsageChartGeometry::labelledDays_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("labelled");

    QTest::newRow("30 days, step 5") << 30 << 5 << QList<int>{0, 5, 10, 15, 20, 25, 29};
    QTest::newRow("30 days, step 10") << 30 << 10 << QList<int>{0, 10, 20, 29};
    QTest::newRow("every day") << 4 << 1 << QList<int>{0, 1, 2, 3};
    // No regular label within two days of the last one.
    QTest::newRow("7 days, step 2") << 7 << 2 << QList<int>{0, 2, 4, 6};
    QTest::newRow("8 days, step 2") << 8 << 2 << QList<int>{0, 2, 4, 7};
    QTest::newRow("one day") << 1 << 5 << QList<int>{0};
}

void tst_UsageChartGeometry::labelledDays()
{
    QFETCH(int, days);
    QFETCH(int, step);
    QFETCH(QList<int>, labelled);
    QCOMPARE(LabelledDays(days, step), labelled);
}

void tst_UsageChartGeometry::tangents_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<double>>("tangents");

    QTest::newRow("one point") << QList<QPointF>{{0, 5}} << QList<double>{0};
    QTest::newRow("straight line keeps its slope")
        << QList<QPointF>{{0, 0}, {10, 10}, {20, 20}} << QList<double>{1, 1, 1};
    QTest::newRow("a peak is flat") << QList<QPointF>{{0, 10}, {10, 0}, {20, 10}} << QList<double>{-1, 0, 1};
    // Slopes 0.1 then 10: the first segment's tangents are cut back so that
    // a^2 + b^2 = 9; the second then needs no cut.
    QTest::newRow("steep rise is limited")
        << QList<QPointF>{{0, 0}, {10, 1}, {20, 101}}
        << QList<double>{0.3 / std::sqrt(1 + 50.5 * 50.5), 3 * 50.5 / std::sqrt(1 + 50.5 * 50.5) * 0.1, 10};
}

void tst_UsageChartGeometry::tangents()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<double>, tangents);
    const QList<double> m = CurveTangents(points);
    QCOMPARE(m.size(), tangents.size());
    for (int i = 0; i < m.size(); ++i)
        QVERIFY2(std::abs(m[i] - tangents[i]) < 1e-9, qPrintable(QStringLiteral("%1: %2").arg(i).arg(m[i])));
}

void tst_UsageChartGeometry::flatBetweenEqualCountsAndNeverBelowBaseline()
{
    // Counts 0, 5, 5, 0 with the baseline at y 100 and the 5s at y 20.
    const QList<QPointF> points{{0, 100}, {50, 20}, {100, 20}, {150, 100}};
    QPainterPath path(points.first());
    AppendSmoothSegments(path, points);
    QCOMPARE(path.elementCount(), 1 + 3 * 3);
    // The middle segment's control points lie on the flat line.
    QCOMPARE(path.elementAt(4).y, 20.0);
    QCOMPARE(path.elementAt(5).y, 20.0);
    for (const QPointF& sample : Sampled(path)) {
        QVERIFY2(sample.y() <= 100 + 1e-9, qPrintable(QString::number(sample.y())));
        QVERIFY2(sample.y() >= 20 - 1e-9, qPrintable(QString::number(sample.y())));
        if (sample.x() >= 50 && sample.x() <= 100)
            QVERIFY(std::abs(sample.y() - 20) < 1e-9);
    }
}

void tst_UsageChartGeometry::curvePassesThroughEveryPoint()
{
    const QList<QPointF> points{{0, 80}, {20, 10}, {40, 60}, {60, 60}, {80, 0}};
    QPainterPath path(points.first());
    AppendSmoothSegments(path, points);
    for (int i = 1; i < points.size(); ++i)
        QCOMPARE(QPointF(path.elementAt(3 * i)), points[i]);
    // Monotone between days: no sample beyond the two ends of its segment.
    const QList<QPointF> samples = Sampled(path);
    for (int segment = 0; segment + 1 < points.size(); ++segment) {
        const double low = std::min(points[segment].y(), points[segment + 1].y());
        const double high = std::max(points[segment].y(), points[segment + 1].y());
        for (int k = 0; k <= 40; ++k) {
            const double y = samples[segment * 41 + k].y();
            QVERIFY(y >= low - 1e-9 && y <= high + 1e-9);
        }
    }
}

void tst_UsageChartGeometry::segmentHeight_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("height");

    QTest::newRow("no count") << qint64(0) << qint64(10) << 0.0;
    QTest::newRow("negative count") << qint64(-3) << qint64(10) << 0.0;
    QTest::newRow("tiny count still shows 1 px") << qint64(1) << qint64(10000) << 1.0;
    QTest::newRow("half") << qint64(5) << qint64(10) << 50.0;
}

void tst_UsageChartGeometry::segmentHeight()
{
    QFETCH(qint64, count);
    QFETCH(qint64, max);
    QFETCH(double, height);
    QCOMPARE(SegmentHeight(count, max, 100), height);
}

void tst_UsageChartGeometry::barWidth_data()
{
    QTest::addColumn<double>("slot");
    QTest::addColumn<double>("bar");

    QTest::newRow("narrow clamps to 2") << 1.0 << 2.0;
    QTest::newRow("72 percent") << 25.0 << 18.0;
    QTest::newRow("wide clamps to 32") << 100.0 << 32.0;
}

void tst_UsageChartGeometry::barWidth()
{
    QFETCH(double, slot);
    QFETCH(double, bar);
    QCOMPARE(BarWidth(slot), bar);
}

void tst_UsageChartGeometry::dayValues()
{
    const QList<UsageDayBucket> days{UsageDayBucket(QDate(2026, 3, 14), 12, 0, 3, 1, 2),
                                     UsageDayBucket(QDate(2026, 3, 15), 4, 9, 0, 0, 0)};
    QCOMPARE(MaxValue(days, true), qint64(12));
    QCOMPARE(MaxValue(days, false), qint64(18));
    QCOMPARE(MaxValue({UsageDayBucket(QDate(2026, 3, 14))}, false), qint64(0));
}

void tst_UsageChartGeometry::gridlinesRoundHalvesToEven()
{
    // bottom 10: 7.5 -> 8, 5 -> 5, 2.5 -> 2.
    QCOMPARE(GridlineY(10, 1), 8.0);
    QCOMPARE(GridlineY(10, 2), 5.0);
    QCOMPARE(GridlineY(10, 3), 2.0);
    QCOMPARE(GridlineY(10, 0), 10.0);
    // bottom 124 (a 140 px chart): 93, 62, 31.
    QCOMPARE(GridlineY(124, 1), 93.0);
}

void tst_UsageChartGeometry::hoverLabel()
{
    QCOMPARE(HoverLabel(UsageDayBucket(QDate(2026, 3, 14), 12, 0, 3, 1, 2)),
             QStringLiteral("03-14  截图 12 · AI 0 · OCR 3 · 翻译 1 · 贴图 2"));
    QCOMPARE(HoverLabel(UsageDayBucket(QDate(2026, 11, 2), 12345)),
             QStringLiteral("11-02  截图 12345 · AI 0 · OCR 0 · 翻译 0 · 贴图 0"));
}

void tst_UsageChartGeometry::dayAt_data()
{
    QTest::addColumn<bool>("area");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("day");

    // Plot left 10, slot 20, five days, control 100 wide.
    QTest::newRow("area nearest day below") << true << 19.0 << 0;
    QTest::newRow("area nearest day above") << true << 21.0 << 1;
    QTest::newRow("area left of the first day clamps") << true << 0.0 << 0;
    QTest::newRow("area right of the last day clamps") << true << 100.0 << 4;
    QTest::newRow("area outside the control") << true << 101.0 << -1;
    QTest::newRow("bar slot under the pointer") << false << 29.0 << 0;
    QTest::newRow("bar next slot") << false << 31.0 << 1;
    QTest::newRow("bar left of the first slot") << false << 5.0 << -1;
    QTest::newRow("bar right of the last slot") << false << 111.0 << -1;
}

void tst_UsageChartGeometry::dayAt()
{
    QFETCH(bool, area);
    QFETCH(double, x);
    QFETCH(int, day);
    QCOMPARE(DayAt(PlotLayout{10, 20, 1}, area, x, 100, 5), day);
    QCOMPARE(DayAt(PlotLayout{10, 0, 1}, area, x, 100, 5), -1);
}

void tst_UsageChartGeometry::nearestSeries_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<int>("series");

    QTest::newRow("nearest of two") << QPointF(0, 48) << 1;
    QTest::newRow("exactly 12 px away") << QPointF(12, 30) << 0;
    QTest::newRow("more than 12 px from every point") << QPointF(0, 70) << -1;
    // Series 2 and 3 stand on the same point; the later one wins.
    QTest::newRow("tie goes to the later series") << QPointF(0, 92) << 3;
}

void tst_UsageChartGeometry::nearestSeries()
{
    QFETCH(QPointF, pointer);
    QFETCH(int, series);
    SeriesPoints points;
    points[0] = {{0, 30}};
    points[1] = {{0, 50}};
    points[2] = {{0, 90}};
    points[3] = {{0, 90}};
    const SeriesHit hit = NearestSeries(points, 0, pointer);
    QCOMPARE(hit.Series, series);
    if (series >= 0)
        QCOMPARE(hit.Point, points[series][0]);
    QCOMPARE(NearestSeries(points, 1, pointer).Series, -1);
}

QTEST_APPLESS_MAIN(tst_UsageChartGeometry)
#include "tst_UsageChartGeometry.moc"
