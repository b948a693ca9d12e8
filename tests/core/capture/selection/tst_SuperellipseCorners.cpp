#include "core/capture/selection/SuperellipseCorners.h"

#include <QTest>

#include <cmath>

using Ostrane::Core::Capture::SuperellipseCorners;

class tst_SuperellipseCorners : public QObject
{
    Q_OBJECT

private slots:
    void cornerPointsLieOnTheSuperellipse();
    void outlinePointCount_data();
    void outlinePointCount();
    void outlineRunsClockwiseFromTheLeftEdge();
    void normalsPointOutwards();
    void offsetOutlineConvex_data();
    void offsetOutlineConvex();
    void outwardOffsetOfARoundedOutlineStaysConvexAndOutside();
    void distances_data();
    void distances();
    void cornerReach();
};

void tst_SuperellipseCorners::cornerPointsLieOnTheSuperellipse()
{
    const QList<QPointF> points = SuperellipseCorners::BuildCornerOutlinePoints(20.0f, 0);
    QCOMPARE(points.size(), 11);
    QCOMPARE(points.first(), QPointF(20, 0));
    QVERIFY(std::abs(points.last().x()) < 1e-3 && std::abs(points.last().y() - 20) < 1e-3);
    for (const QPointF& p : points)
        QVERIFY(std::abs(std::pow(p.x() / 20, 5) + std::pow(p.y() / 20, 5) - 1) < 1e-3);
    QCOMPARE(SuperellipseCorners::BuildCornerOutlinePoints(20.0f, 3).size(), 4);
    QVERIFY(SuperellipseCorners::BuildCornerOutlinePoints(0.5f).isEmpty());
}

void tst_SuperellipseCorners::outlinePointCount_data()
{
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("count");

    QTest::newRow("square corners") << 0.5f << 4;
    QTest::newRow("r 10 keeps 8 steps") << 10.0f << 36;
    QTest::newRow("r 20") << 20.0f << 44;
    QTest::newRow("r 21 rounds steps up") << 21.0f << 48;
}

void tst_SuperellipseCorners::outlinePointCount()
{
    QFETCH(float, radius);
    QFETCH(int, count);
    QCOMPARE(SuperellipseCorners::BuildOutline(QRectF(0, 0, 100, 100), radius).size(), count);
    QCOMPARE(SuperellipseCorners::BuildOutlineWithNormals(QRectF(0, 0, 100, 100), radius).Normals.size(), count);
}

void tst_SuperellipseCorners::outlineRunsClockwiseFromTheLeftEdge()
{
    const QPolygonF outline = SuperellipseCorners::BuildOutline(QRectF(10, 20, 100, 50), 20.0f);
    QCOMPARE(outline.first(), QPointF(10, 40));
    const int n = 11;
    QVERIFY(std::abs(outline[n - 1].x() - 30) < 1e-3 && std::abs(outline[n - 1].y() - 20) < 1e-3);
    QVERIFY(std::abs(outline[n].x() - 90) < 1e-3 && std::abs(outline[n].y() - 20) < 1e-3);
    QCOMPARE(outline[2 * n - 1], QPointF(110, 40));
    QCOMPARE(outline[2 * n], QPointF(110, 50));
    QCOMPARE(outline.last(), QPointF(10, 50));
    QCOMPARE(outline.boundingRect(), QRectF(10, 20, 100, 50));

    const QPolygonF square = SuperellipseCorners::BuildOutline(QRectF(0, 0, 4, 3), 0.0f);
    QCOMPARE(square, QPolygonF(QList<QPointF>{{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
}

void tst_SuperellipseCorners::normalsPointOutwards()
{
    const QRectF rect(0, 0, 100, 60);
    const auto outline = SuperellipseCorners::BuildOutlineWithNormals(rect, 20.0f);
    for (qsizetype i = 0; i < outline.Points.size(); ++i) {
        const QPointF n = outline.Normals[i];
        QVERIFY(std::abs(std::hypot(n.x(), n.y()) - 1) < 1e-4);
        // A step along the normal leaves the card.
        const QPointF out = outline.Points[i] + n;
        QVERIFY(SuperellipseCorners::DistanceToRoundedRect(out, rect, 20.0f) > 0.5f);
    }
    QCOMPARE(outline.Normals.first().x(), -1.0);

    const auto square = SuperellipseCorners::BuildOutlineWithNormals(rect, 0.0f);
    QCOMPARE(square.Normals,
             (QList<QPointF>{{-0.7071, -0.7071}, {0.7071, -0.7071}, {0.7071, 0.7071}, {-0.7071, 0.7071}}));
}

void tst_SuperellipseCorners::offsetOutlineConvex_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<int>("points");

    QTest::newRow("outwards by 10") << -10.0f << QRectF(-10, -10, 120, 120) << 4;
    QTest::newRow("inwards by 10") << 10.0f << QRectF(10, 10, 80, 80) << 4;
    QTest::newRow("inwards past the centre") << 60.0f << QRectF() << 0;
}

void tst_SuperellipseCorners::offsetOutlineConvex()
{
    QFETCH(float, distance);
    QFETCH(QRectF, bounds);
    QFETCH(int, points);
    const QPolygonF square(QList<QPointF>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    const QPolygonF offset = SuperellipseCorners::OffsetOutlineConvex(square, distance);
    QCOMPARE(offset.size(), points);
    if (points > 0)
        QCOMPARE(offset.boundingRect(), bounds);
    QVERIFY(SuperellipseCorners::OffsetOutlineConvex(QPolygonF(QList<QPointF>{{0, 0}, {1, 1}}), -1).isEmpty());
}

void tst_SuperellipseCorners::outwardOffsetOfARoundedOutlineStaysConvexAndOutside()
{
    const QRectF rect(0, 0, 80, 50);
    const auto ring = SuperellipseCorners::BuildStrokeRing(rect, 15.0f, 0.0f, 4.0f);
    QVERIFY(ring.Outer.size() >= 32);
    const QRectF grown = ring.Outer.boundingRect();
    QVERIFY(std::abs(grown.left() + 4) < 0.01 && std::abs(grown.top() + 4) < 0.01);
    QVERIFY(std::abs(grown.right() - 84) < 0.01 && std::abs(grown.bottom() - 54) < 0.01);
    for (const QPointF& p : ring.Outer) {
        const float d = SuperellipseCorners::DistanceToRoundedRect(p, rect, 15.0f);
        QVERIFY2(d > 3.9f && d < 4.6f, qPrintable(QString::number(d)));
    }
    QCOMPARE(ring.Inner.size(), SuperellipseCorners::BuildOutline(rect, 15.0f).size());
}

void tst_SuperellipseCorners::distances_data()
{
    QTest::addColumn<float>("dx");
    QTest::addColumn<float>("dy");
    QTest::addColumn<float>("expected");

    const float r = 20.0f;
    const float onArc = r * std::pow(2.0f, -0.2f);
    QTest::newRow("on the arc") << onArc << onArc << 0.0f;
    QTest::newRow("corner centre") << 0.0f << 0.0f << -r;
    QTest::newRow("square corner") << r << r << r * std::sqrt(2.0f) * (1 - std::pow(2.0f, -0.2f));
    QTest::newRow("beyond an arc end") << 25.0f << 0.0f << 5.0f;
}

void tst_SuperellipseCorners::distances()
{
    QFETCH(float, dx);
    QFETCH(float, dy);
    QFETCH(float, expected);
    const float d = SuperellipseCorners::DistanceToSuperellipseArc(dx, dy, 20.0f);
    // The fixed ten-step search is good to a few hundredths of a pixel.
    QVERIFY2(std::abs(d - expected) < 0.05f, qPrintable(QString::number(d)));
}

void tst_SuperellipseCorners::cornerReach()
{
    QVERIFY(std::abs(SuperellipseCorners::CornerRecedePx(100) - 12.944944f) < 1e-3f);
    const QRectF rect(0, 0, 100, 100);
    QCOMPARE(SuperellipseCorners::DistanceToRoundedRect({50, 50}, rect, 10.0f), -10.0f);
    QCOMPARE(SuperellipseCorners::DistanceToRoundedRect({50, 103}, rect, 10.0f), 3.0f);
    QCOMPARE(SuperellipseCorners::DistanceToRoundedRect({50, 50}, rect, 0.0f), 0.0f);
    QCOMPARE(SuperellipseCorners::DistanceToRoundedRect({103, 104}, rect, 0.0f), 5.0f);
}

QTEST_APPLESS_MAIN(tst_SuperellipseCorners)
#include "tst_SuperellipseCorners.moc"
