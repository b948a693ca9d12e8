#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/PathFlattener.h"

#include <QTest>

#include <cmath>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

QPainterPath Polygon(const QList<QPointF>& points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath Ellipse(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

} // namespace

class tst_PathFlattener : public QObject
{
    Q_OBJECT

private slots:
    void convexity_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<bool>("convex");
        QPainterPath two;
        two.addRect(0, 0, 10, 10);
        two.addRect(20, 0, 10, 10);
        QTest::newRow("rectangle") << Polygon({{0, 0}, {50, 0}, {50, 20}, {0, 20}}) << true;
        QTest::newRow("triangle, other winding") << Polygon({{0, 0}, {0, 20}, {50, 0}}) << true;
        QTest::newRow("ellipse") << Ellipse({3, 4, 200, 80}) << true;
        QTest::newRow("capsule") << AnnotationBake::CreateRoundedRectanglePath({0, 0, 120, 40}, 30) << true;
        QTest::newRow("L shape") << Polygon({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}) << false;
        QTest::newRow("star: one turn direction, two rounds")
            << Polygon({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}) << false;
        QTest::newRow("two figures") << two << false;
        QTest::newRow("a line") << Polygon({{0, 0}, {10, 0}}) << false;
    }
    void convexity()
    {
        QFETCH(QPainterPath, path);
        QFETCH(bool, convex);
        QCOMPARE(PathFlattener::IsConvex(path), convex);
    }

    void curvesStayWithinTheFlatness()
    {
        const QPointF centre(150, 120);
        const double radius = 100;
        const QPainterPath flat = PathFlattener::Flatten(Ellipse({50, 20, 200, 200}));
        QVERIFY(flat.elementCount() > 40);
        for (int i = 1; i < flat.elementCount(); ++i) {
            const QPainterPath::Element e = flat.elementAt(i);
            QVERIFY(e.isLineTo());
            // Segment midpoints lie inside the circle by at most the flatness
            // (plus the cubic's own 0.03% deviation from a true circle).
            const QPointF mid = (QPointF(flat.elementAt(i - 1)) + QPointF(e)) / 2;
            const double off = radius - std::hypot(mid.x() - centre.x(), mid.y() - centre.y());
            QVERIFY2(off < 1.0 / 64 + 0.03, qPrintable(QString::number(off)));
        }
        QCOMPARE(flat.fillRule(), Qt::OddEvenFill);
    }
};

QTEST_GUILESS_MAIN(tst_PathFlattener)
#include "tst_PathFlattener.moc"
