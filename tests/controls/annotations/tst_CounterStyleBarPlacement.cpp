#include "controls/annotations/CounterStyleBarPlacement.h"

#include <QTest>

using Ostrane::Controls::CounterStyleBarPlacement;

class tst_CounterStyleBarPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
};

void tst_CounterStyleBarPlacement::placement_data()
{
    QTest::addColumn<QSizeF>("bar");
    QTest::addColumn<QSizeF>("root");
    QTest::addColumn<QPointF>("buttonBottomCenter");
    QTest::addColumn<double>("buttonTop");
    QTest::addColumn<bool>("allowFlipUp");
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("arrowCenter");

    // A 300 by 42 bar under a button whose bottom centre is at (400, 100).
    QTest::newRow("room below") << QSizeF(300, 42) << QSizeF(1000, 800) << QPointF(400, 100) << 72.0 << true << false
                                << 250.0 << 106.0 << 400.0;
    QTest::newRow("no room below, room above") << QSizeF(300, 42) << QSizeF(1000, 800) << QPointF(400, 760) << 732.0
                                               << true << true << 250.0 << 680.0 << 400.0;
    QTest::newRow("no room below, flipping off") << QSizeF(300, 42) << QSizeF(1000, 800) << QPointF(400, 760) << 732.0
                                                 << false << false << 250.0 << 766.0 << 400.0;
    QTest::newRow("no room either way") << QSizeF(300, 42) << QSizeF(1000, 80) << QPointF(400, 60) << 32.0 << true
                                        << false << 250.0 << 66.0 << 400.0;
    QTest::newRow("kept 12 from the left, arrow at the button")
        << QSizeF(300, 42) << QSizeF(1000, 800) << QPointF(40, 100) << 72.0 << true << false << 12.0 << 106.0 << 40.0;
    QTest::newRow("kept 12 from the right") << QSizeF(300, 42) << QSizeF(1000, 800) << QPointF(990, 100) << 72.0 << true
                                            << false << 688.0 << 106.0 << 981.0;
    QTest::newRow("narrow bar: arrow at its left plus 7")
        << QSizeF(10, 42) << QSizeF(1000, 800) << QPointF(400, 100) << 72.0 << true << false << 395.0 << 106.0 << 402.0;
}

void tst_CounterStyleBarPlacement::placement()
{
    QFETCH(QSizeF, bar);
    QFETCH(QSizeF, root);
    QFETCH(QPointF, buttonBottomCenter);
    QFETCH(double, buttonTop);
    QFETCH(bool, allowFlipUp);
    QFETCH(bool, flipped);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, arrowCenter);
    const double buttonLeft = buttonBottomCenter.x() - 26;
    const auto p = CounterStyleBarPlacement::Place(bar, root, buttonBottomCenter, buttonTop, buttonLeft, allowFlipUp);
    QCOMPARE(p.Flipped, flipped);
    QCOMPARE(p.Left, left);
    QCOMPARE(p.Top, top);
    QCOMPARE(p.ArrowCenter, arrowCenter);
    QCOMPARE(p.ArrowData, flipped ? u"M0,0 L7,7 L14,0 Z"_qs : u"M0,7 L7,0 L14,7 Z"_qs);
    QCOMPARE(p.BarTopMargin, flipped ? 0.0 : 4.0);
    QCOMPARE(p.ArrowTopMargin, flipped ? bar.height() - 3 : 0.0);
    QCOMPARE(p.ArrowLeftMargin, arrowCenter - 7 - left);
    QCOMPARE(p.HorizontalOffset, left - buttonLeft);
    QCOMPARE(p.VerticalOffset, top - buttonBottomCenter.y());
}

QTEST_MAIN(tst_CounterStyleBarPlacement)
#include "tst_CounterStyleBarPlacement.moc"
