#include "GeometryPoints.h"
#include "controls/ContinuousCorners.h"

#include <QTest>

#include <cmath>

using Ostrane::Controls::ContinuousCorners;
using Ostrane::Controls::CornerRadius;

class tst_ContinuousCorners : public QObject
{
    Q_OBJECT

private slots:
    void fitRadii_data();
    void fitRadii();
    void outlinePoints_data();
    void outlinePoints();
    void emptyRectangleWritesNothing_data();
    void emptyRectangleWritesNothing();
    void severalFiguresShareOnePath();
    void outlineIsSymmetricAboutTheCornerDiagonal();
};

void tst_ContinuousCorners::fitRadii_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<CornerRadius>("radii");
    QTest::addColumn<CornerRadius>("expected");

    QTest::newRow("fits unchanged") << QSizeF(100, 100) << CornerRadius(10, 20, 30, 40) << CornerRadius(10, 20, 30, 40);
    QTest::newRow("short side scales all by 2/3") << QSizeF(100, 40) << CornerRadius(30) << CornerRadius(20);
    QTest::newRow("narrow side") << QSizeF(40, 100) << CornerRadius(30, 30, 0, 0) << CornerRadius(20, 20, 0, 0);
    QTest::newRow("negative counts as zero")
        << QSizeF(100, 100) << CornerRadius(-5, 10, 10, 10) << CornerRadius(0, 10, 10, 10);
    QTest::newRow("negative zero") << QSizeF(100, 100) << CornerRadius(-0.0, 0, 0, 0) << CornerRadius(0);
    QTest::newRow("one side pair limits")
        << QSizeF(50, 200) << CornerRadius(40, 10, 0, 0) << CornerRadius(40 * 50.0 / 50, 10, 0, 0);
    QTest::newRow("left pair of 120 on 60")
        << QSizeF(200, 60) << CornerRadius(60, 0, 0, 60) << CornerRadius(30, 0, 0, 30);
    const double infinite = std::numeric_limits<double>::infinity();
    QTest::newRow("infinite radius rounds its corner fully")
        << QSizeF(100, 40) << CornerRadius(infinite, 0, 0, 0) << CornerRadius(40, 0, 0, 0);
    QTest::newRow("all infinite") << QSizeF(100, 40) << CornerRadius(infinite) << CornerRadius(20);
    QTest::newRow("not a number counts as zero")
        << QSizeF(100, 100) << CornerRadius(std::nan(""), 10, 10, 10) << CornerRadius(0, 10, 10, 10);
}

void tst_ContinuousCorners::fitRadii()
{
    QFETCH(QSizeF, size);
    QFETCH(CornerRadius, radii);
    QFETCH(CornerRadius, expected);
    const CornerRadius fitted = ContinuousCorners::FitRadii(size, radii);
    QCOMPARE(fitted.TopLeft, expected.TopLeft);
    QCOMPARE(fitted.TopRight, expected.TopRight);
    QCOMPARE(fitted.BottomRight, expected.BottomRight);
    QCOMPARE(fitted.BottomLeft, expected.BottomLeft);
    QVERIFY(!std::signbit(fitted.TopLeft));
    // The outline drawn with them stays inside the rectangle.
    const QPainterPath outline = ContinuousCorners::Create(QRectF(QPointF(0, 0), size), radii);
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPointF point = outline.elementAt(i);
        QVERIFY2(point.x() >= 0 && point.x() <= size.width() && point.y() >= 0 && point.y() <= size.height(),
                 qPrintable(QString::number(point.x()) + u',' + QString::number(point.y())));
    }
}

void tst_ContinuousCorners::outlinePoints_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<CornerRadius>("radii");
    QTest::addColumn<QList<QPointF>>("expected");

    // Radius 30 on a 40-high box becomes 20: the sides have no straight part.
    QTest::newRow("100x40 radius 30") << QRectF(0, 0, 100, 40) << CornerRadius(30)
                                      << QList<QPointF>{{20, 0},   {80, 0},   {86, 0},   {92, 0},   {96, 4},  {100, 8},
                                                        {100, 14}, {100, 20}, {100, 26}, {100, 32}, {96, 36}, {92, 40},
                                                        {86, 40},  {80, 40},  {20, 40},  {14, 40},  {8, 40},  {4, 36},
                                                        {0, 32},   {0, 26},   {0, 20},   {0, 14},   {0, 8},   {4, 4},
                                                        {8, 0},    {14, 0},   {20, 0}};
    // Sharp corners collapse onto the rectangle's corner point.
    QTest::newRow("two continuous, two sharp")
        << QRectF(10, 20, 100, 50) << CornerRadius(10, 0, 10, 0)
        << QList<QPointF>{{20, 20},  {110, 20}, {110, 60}, {110, 63}, {110, 66}, {108, 68},
                          {106, 70}, {103, 70}, {100, 70}, {10, 70},  {10, 30},  {10, 27},
                          {10, 24},  {12, 22},  {14, 20},  {17, 20},  {20, 20}};
    QTest::newRow("negative radius is sharp")
        << QRectF(0, 0, 10, 10) << CornerRadius(-4) << QList<QPointF>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
}

void tst_ContinuousCorners::outlinePoints()
{
    QFETCH(QRectF, rect);
    QFETCH(CornerRadius, radii);
    QFETCH(QList<QPointF>, expected);
    const QPainterPath path = ContinuousCorners::Create(rect, radii);
    const auto figures = FigurePoints(path);
    QCOMPARE(figures.size(), 1);
    if (!SamePoints(figures[0], expected)) {
        for (const QPointF& p : figures[0])
            qInfo() << p;
        QFAIL("outline points differ");
    }
}

void tst_ContinuousCorners::emptyRectangleWritesNothing_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("zero width") << QRectF(0, 0, 0, 40);
    QTest::newRow("zero height") << QRectF(0, 0, 40, 0);
    QTest::newRow("negative width") << QRectF(5, 5, -10, 40);
    QTest::newRow("NaN height") << QRectF(0, 0, 10, std::nan(""));
}

void tst_ContinuousCorners::emptyRectangleWritesNothing()
{
    QFETCH(QRectF, rect);
    QVERIFY(ContinuousCorners::Create(rect, CornerRadius(8)).isEmpty());
    QPainterPath path;
    path.addRect(0, 0, 1, 1);
    const int before = path.elementCount();
    ContinuousCorners::Write(path, rect, CornerRadius(8));
    QCOMPARE(path.elementCount(), before);
}

void tst_ContinuousCorners::severalFiguresShareOnePath()
{
    QPainterPath path;
    ContinuousCorners::Write(path, QRectF(0, 0, 50, 50), CornerRadius(10));
    ContinuousCorners::Write(path, QRectF(100, 0, 50, 50), CornerRadius(10));
    const auto figures = FigurePoints(path);
    QCOMPARE(figures.size(), 2);
    QCOMPARE(figures[1].first(), QPointF(110, 0));
}

void tst_ContinuousCorners::outlineIsSymmetricAboutTheCornerDiagonal()
{
    // Each point of the top-right corner mirrors onto the corner across its diagonal.
    const QPainterPath path = ContinuousCorners::Create(QRectF(0, 0, 100, 100), CornerRadius(25));
    const auto points = FigurePoints(path)[0];
    const QList<QPointF> corner = points.mid(1, 7); // (75,0) .. (100,25)
    for (qsizetype i = 0; i < corner.size(); ++i) {
        const QPointF a = corner[i];
        const QPointF b = corner[corner.size() - 1 - i];
        QVERIFY(std::abs((100 - a.x()) - b.y()) < 1e-9);
        QVERIFY(std::abs(a.y() - (100 - b.x())) < 1e-9);
    }
}

QTEST_APPLESS_MAIN(tst_ContinuousCorners)
#include "tst_ContinuousCorners.moc"
