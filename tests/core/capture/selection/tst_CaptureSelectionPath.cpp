#include "core/capture/selection/CaptureSelectionPath.h"

#include <QTest>

#include <limits>
#include <stdexcept>

using Ostrane::Core::Capture::CapturePathNode;
using Ostrane::Core::Capture::CaptureSelectionPath;

namespace {

QList<CapturePathNode> Polygon(const QList<QPointF>& points)
{
    QList<CapturePathNode> nodes;
    for (const QPointF& p : points)
        nodes << CapturePathNode::Corner(p);
    return nodes;
}

QString ErrorOf(const QList<CapturePathNode>& nodes)
{
    try {
        CaptureSelectionPath path(nodes);
    } catch (const std::invalid_argument& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

int AlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

class tst_CaptureSelectionPath : public QObject
{
    Q_OBJECT

private slots:
    void rejectsBadInput_data();
    void rejectsBadInput();
    void boundsFollowTheCurve_data();
    void boundsFollowTheCurve();
    void degeneracy_data();
    void degeneracy();
    void nodeValue();
    void containsUsesEvenOdd();
    void alphaMaskCutsOutTheShape();
};

void tst_CaptureSelectionPath::rejectsBadInput_data()
{
    QTest::addColumn<QList<CapturePathNode>>("nodes");
    QTest::addColumn<QString>("error");

    const QString count = u"选区需要 3 至 2048 个节点"_qs;
    const QString invalid = u"选区坐标无效"_qs;
    QTest::newRow("2 nodes") << Polygon({{0, 0}, {1, 1}}) << count;
    QTest::newRow("2049 nodes") << QList<CapturePathNode>(2049, CapturePathNode::Corner({1, 1})) << count;
    QTest::newRow("2048 nodes") << QList<CapturePathNode>(2048, CapturePathNode::Corner({1, 1})) << QString();

    QList<CapturePathNode> farHandle = Polygon({{0, 0}, {100, 0}, {0, 50}});
    farHandle[1].Outgoing = QPointF(1000000, 0);
    QTest::newRow("handle at 1,000,000") << farHandle << invalid;
    QList<CapturePathNode> nanHandle = Polygon({{0, 0}, {100, 0}, {0, 50}});
    nanHandle[2].Incoming = QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
    QTest::newRow("handle at NaN") << nanHandle << invalid;
    QList<CapturePathNode> infinite = Polygon({{0, 0}, {100, 0}, {0, 50}});
    infinite[0].Position = QPointF(0, -std::numeric_limits<double>::infinity());
    QTest::newRow("infinite position") << infinite << invalid;
    QTest::newRow("999,999 accepted") << Polygon({{999999, 0}, {0, -999999}, {0, 50}}) << QString();
    QTest::newRow("count checked before points")
        << Polygon({{std::numeric_limits<double>::quiet_NaN(), 0}, {0, 0}}) << count;
}

void tst_CaptureSelectionPath::rejectsBadInput()
{
    QFETCH(QList<CapturePathNode>, nodes);
    QFETCH(QString, error);
    QCOMPARE(ErrorOf(nodes), error);
}

void tst_CaptureSelectionPath::boundsFollowTheCurve_data()
{
    QTest::addColumn<QList<CapturePathNode>>("nodes");
    QTest::addColumn<QRect>("bounds");

    QTest::newRow("triangle") << Polygon({{0, 0}, {100, 0}, {0, 50}}) << QRect(0, 0, 100, 50);
    QTest::newRow("fractions round outwards") << Polygon({{10.2, 5.5}, {20.7, 5.5}, {15, 9.1}}) << QRect(10, 5, 11, 5);

    // Segment (0,0) -> (100,0) with both handles at y = 100 peaks at y = 75.
    QList<CapturePathNode> bulge = Polygon({{0, 0}, {100, 0}, {50, -10}});
    bulge[0].Outgoing = QPointF(0, 100);
    bulge[1].Incoming = QPointF(100, 100);
    QTest::newRow("handles are not part of the bounds") << bulge << QRect(0, -10, 100, 85);

    // A straight segment drawn with handles past its end overshoots on X.
    QList<CapturePathNode> overshoot = Polygon({{0, 0}, {10, 0}, {0, 10}});
    overshoot[0].Outgoing = QPointF(30, 0);
    overshoot[1].Incoming = QPointF(30, 0);
    QTest::newRow("two turning points, one inside") << overshoot << QRect(0, 0, 24, 10);
}

void tst_CaptureSelectionPath::boundsFollowTheCurve()
{
    QFETCH(QList<CapturePathNode>, nodes);
    QFETCH(QRect, bounds);
    QCOMPARE(CaptureSelectionPath(nodes).Bounds(), bounds);
}

void tst_CaptureSelectionPath::degeneracy_data()
{
    QTest::addColumn<QList<CapturePathNode>>("nodes");
    QTest::addColumn<bool>("degenerate");

    QTest::newRow("triangle") << Polygon({{0, 0}, {100, 0}, {0, 50}}) << false;
    QTest::newRow("collinear") << Polygon({{0, 0}, {10, 10}, {20, 20}}) << true;
    QTest::newRow("all on the first point") << Polygon({{5, 5}, {5.001, 5}, {5, 5.004}}) << true;
    QTest::newRow("all on the first point, far out") << Polygon({{500, 500}, {500.001, 500}, {500, 500.004}}) << true;
    QList<CapturePathNode> bentHandle = Polygon({{0, 0}, {10, 10}, {20, 20}});
    bentHandle[1].Outgoing = QPointF(15, 10);
    QTest::newRow("a handle off the line") << bentHandle << false;
}

void tst_CaptureSelectionPath::degeneracy()
{
    QFETCH(QList<CapturePathNode>, nodes);
    QFETCH(bool, degenerate);
    QCOMPARE(CaptureSelectionPath(nodes).IsDegenerate(), degenerate);
}

void tst_CaptureSelectionPath::nodeValue()
{
    const CapturePathNode node{{1, 2}, {0.5, 2}, {3, 4.25}};
    const CapturePathNode moved = node.Translate(10, -2);
    QCOMPARE(moved, (CapturePathNode{{11, 0}, {10.5, 0}, {13, 2.25}}));
    QVERIFY(!(moved == node));
    QCOMPARE(qHash(node), qHash(CapturePathNode{{1, 2}, {0.5, 2}, {3, 4.25}}));
    QCOMPARE(node.ToString(),
             u"CapturePathNode { Position = {X=1, Y=2}, Incoming = {X=0.5, Y=2}, Outgoing = {X=3, Y=4.25} }"_qs);
}

void tst_CaptureSelectionPath::containsUsesEvenOdd()
{
    // A five-pointed star drawn in one stroke encloses its centre twice.
    const CaptureSelectionPath star(Polygon({{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}}));
    QVERIFY(!star.Contains(QPointF(50, 50)));
    QVERIFY(star.Contains(QPointF(50, 10)));
    QVERIFY(!star.Contains(QPointF(5, 5)));
}

void tst_CaptureSelectionPath::alphaMaskCutsOutTheShape()
{
    // The bitmap shows the screen rectangle (100, 200, 20, 20); the path is
    // the screen square (105, 205)-(115, 215) plus a half-pixel edge column.
    const CaptureSelectionPath path(Polygon({{105, 205}, {115.5, 205}, {115.5, 215}, {105, 215}}));
    QImage bitmap(20, 20, QImage::Format_ARGB32);
    bitmap.fill(qRgba(10, 20, 30, 255));
    bitmap.setPixel(8, 8, qRgba(10, 20, 30, 128));
    bitmap.setPixel(15, 10, qRgba(10, 20, 30, 128));
    path.ApplyAlphaMask(bitmap, QRect(100, 200, 20, 20));

    QCOMPARE(bitmap.format(), QImage::Format_ARGB32);
    QCOMPARE(bitmap.pixel(7, 7), qRgba(10, 20, 30, 255));
    QCOMPARE(bitmap.pixel(8, 8), qRgba(10, 20, 30, 128)); // half transparent inside keeps its alpha
    QCOMPARE(bitmap.pixel(2, 2), 0u);                     // outside: all four bytes 0
    QCOMPARE(bitmap.pixel(5, 5), qRgba(10, 20, 30, 255)); // first pixel inside the edge
    QCOMPARE(bitmap.pixel(4, 5), 0u);
    // The half-covered column: its colour stays, alphas multiply.
    QVERIFY(qAbs(AlphaAt(bitmap, 15, 9) - 128) <= 2);
    QCOMPARE(qRed(bitmap.pixel(15, 9)), 10);
    QVERIFY(qAbs(AlphaAt(bitmap, 15, 10) - 64) <= 2);
}

QTEST_MAIN(tst_CaptureSelectionPath)
#include "tst_CaptureSelectionPath.moc"
