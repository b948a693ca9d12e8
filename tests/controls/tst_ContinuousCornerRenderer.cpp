#include "GeometryPoints.h"
#include "controls/ContinuousCornerRenderer.h"

#include <QTest>

using Ostrane::Controls::ContinuousCornerRenderer;
using Ostrane::Controls::CornerRadius;

class tst_ContinuousCornerRenderer : public QObject
{
    Q_OBJECT

private slots:
    void unchangedKeyReusesGeometries();
    void changedKeyRebuilds_data();
    void changedKeyRebuilds();
    void innerOutlineGivesUpTheThickerBorder_data();
    void innerOutlineGivesUpTheThickerBorder();
    void borderThickerThanHalfLeavesNoInnerFigure();
    void zeroSizeGivesEmptyGeometries();
};

void tst_ContinuousCornerRenderer::unchangedKeyReusesGeometries()
{
    ContinuousCornerRenderer renderer;
    const QPainterPath& first = renderer.Outline(QSizeF(80, 30), CornerRadius(8), QMarginsF(1, 1, 1, 1));
    const QPainterPath copy = first;
    const QPainterPath& second = renderer.Outline(QSizeF(80, 30), CornerRadius(8), QMarginsF(1, 1, 1, 1));
    QCOMPARE(renderer.BuildCount(), 1);
    QCOMPARE(&first, &second);
    QCOMPARE(second, copy);
}

void tst_ContinuousCornerRenderer::changedKeyRebuilds_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<CornerRadius>("radii");
    QTest::addColumn<QMarginsF>("thickness");

    QTest::newRow("width") << QSizeF(81, 30) << CornerRadius(8) << QMarginsF(1, 1, 1, 1);
    QTest::newRow("height") << QSizeF(80, 31) << CornerRadius(8) << QMarginsF(1, 1, 1, 1);
    QTest::newRow("one radius") << QSizeF(80, 30) << CornerRadius(8, 8, 8, 9) << QMarginsF(1, 1, 1, 1);
    QTest::newRow("one thickness") << QSizeF(80, 30) << CornerRadius(8) << QMarginsF(1, 1, 1, 2);
    QTest::newRow("tiny thickness change") << QSizeF(80, 30) << CornerRadius(8) << QMarginsF(1, 1, 1, 1.0000000001);
}

void tst_ContinuousCornerRenderer::changedKeyRebuilds()
{
    QFETCH(QSizeF, size);
    QFETCH(CornerRadius, radii);
    QFETCH(QMarginsF, thickness);
    ContinuousCornerRenderer renderer;
    renderer.Outline(QSizeF(80, 30), CornerRadius(8), QMarginsF(1, 1, 1, 1));
    const QPainterPath rebuilt = renderer.Outline(size, radii, thickness);
    QCOMPARE(renderer.BuildCount(), 2);
    QCOMPARE(rebuilt.boundingRect(), QRectF(QPointF(0, 0), size));
}

void tst_ContinuousCornerRenderer::innerOutlineGivesUpTheThickerBorder_data()
{
    QTest::addColumn<QMarginsF>("thickness");
    QTest::addColumn<QList<QPointF>>("innerAnchors"); // start, then the three straight-edge ends before each corner

    // Inner rectangle (2, 2, 96, 96), inner radius 10.
    QTest::newRow("uniform 2 on radius 12")
        << QMarginsF(2, 2, 2, 2) << QList<QPointF>{{12, 2}, {88, 2}, {98, 88}, {12, 98}};
    // Inner rectangle (4, 1, 95, 98): top-left and bottom-left 8, the others 11.
    QTest::newRow("4,1,1,1 on radius 12")
        << QMarginsF(4, 1, 1, 1) << QList<QPointF>{{12, 1}, {88, 1}, {99, 88}, {12, 99}};
}

void tst_ContinuousCornerRenderer::innerOutlineGivesUpTheThickerBorder()
{
    QFETCH(QMarginsF, thickness);
    QFETCH(QList<QPointF>, innerAnchors);
    ContinuousCornerRenderer renderer;
    renderer.Outline(QSizeF(100, 100), CornerRadius(12), thickness);
    const QPainterPath& ring = renderer.BorderGeometry();
    QCOMPARE(ring.fillRule(), Qt::OddEvenFill);
    const auto figures = FigurePoints(ring);
    QCOMPARE(figures.size(), 2);
    const QList<QPointF>& inner = figures[1];
    // Points per figure: start, edge end, 6 corner points, ... (see the outline layout).
    const QList<QPointF> anchors{inner[0], inner[1], inner[8], inner[15]};
    if (!SamePoints(anchors, innerAnchors)) {
        qInfo() << anchors;
        QFAIL("inner outline differs");
    }
    // The ring is the band: a point inside the border is filled, one inside the inner outline is not.
    QVERIFY(ring.contains(QPointF(50, 0.5)));
    QVERIFY(!ring.contains(QPointF(50, 50)));
}

void tst_ContinuousCornerRenderer::borderThickerThanHalfLeavesNoInnerFigure()
{
    ContinuousCornerRenderer renderer;
    const QPainterPath fill = renderer.Outline(QSizeF(40, 20), CornerRadius(6), QMarginsF(10, 10, 10, 10));
    QCOMPARE(FigurePoints(renderer.BorderGeometry()).size(), 1);
    QVERIFY(renderer.BorderGeometry().contains(QPointF(20, 10)));
    QCOMPARE(FigurePoints(renderer.BorderGeometry()), FigurePoints(fill));
}

void tst_ContinuousCornerRenderer::zeroSizeGivesEmptyGeometries()
{
    ContinuousCornerRenderer renderer;
    QVERIFY(renderer.Outline(QSizeF(0, 30), CornerRadius(8), QMarginsF(1, 1, 1, 1)).isEmpty());
    QVERIFY(renderer.BorderGeometry().isEmpty());
}

QTEST_APPLESS_MAIN(tst_ContinuousCornerRenderer)
#include "tst_ContinuousCornerRenderer.moc"
