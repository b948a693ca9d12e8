#include "controls/PathMarkup.h"

#include <QTest>

using Ostrane::Controls::PathMarkup;

class tst_PathMarkup : public QObject
{
    Q_OBJECT

private slots:
    void bounds_data();
    void bounds();
    void refusesBrokenMarkup_data();
    void refusesBrokenMarkup();
    void fillRule();
};

void tst_PathMarkup::bounds_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("chevron") << QStringLiteral("M0,2 L4,6 L8,2") << QRectF(0, 2, 8, 4);
    QTest::newRow("implicit lines after a move") << QStringLiteral("M0,0 10,0 10,5") << QRectF(0, 0, 10, 5);
    QTest::newRow("horizontal and vertical") << QStringLiteral("M5,6 H19 V18 H5 Z") << QRectF(5, 6, 14, 12);
    QTest::newRow("relative") << QStringLiteral("m2,2 l3,0 v4 h-3 z") << QRectF(2, 2, 3, 4);
    // Two half arcs make a circle of radius 10 around (12, 12).
    QTest::newRow("arcs") << QStringLiteral("M12,2 A10,10 0 1 1 12,22 A10,10 0 1 1 12,2 Z") << QRectF(2, 2, 20, 20);
    QTest::newRow("flags without separators")
        << QStringLiteral("M12,2 A10,10 0 1112,22 A10,10 0 1112,2") << QRectF(2, 2, 20, 20);
    QTest::newRow("cubic") << QStringLiteral("M0,0 C0,10 10,10 10,0") << QRectF(0, 0, 10, 7.5);
    QTest::newRow("smooth quadratic") << QStringLiteral("M0,0 Q5,10 10,0 T20,0") << QRectF(0, -5, 20, 10);
    QTest::newRow("exponent and signs") << QStringLiteral("M-1e1,+2 L.5,-.5") << QRectF(-10, -0.5, 10.5, 2.5);
}

void tst_PathMarkup::bounds()
{
    QFETCH(QString, markup);
    QFETCH(QRectF, expected);
    const auto path = PathMarkup::Parse(markup);
    QVERIFY(path);
    const QRectF bounds = path->boundingRect();
    QVERIFY2(qAbs(bounds.left() - expected.left()) < 0.05 && qAbs(bounds.top() - expected.top()) < 0.05 &&
                 qAbs(bounds.width() - expected.width()) < 0.05 && qAbs(bounds.height() - expected.height()) < 0.05,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.width())
                            .arg(bounds.height())));
}

void tst_PathMarkup::refusesBrokenMarkup_data()
{
    QTest::addColumn<QString>("markup");
    QTest::newRow("number first") << QStringLiteral("0,2 L4,6");
    QTest::newRow("missing coordinate") << QStringLiteral("M0,2 L4");
    QTest::newRow("unknown command") << QStringLiteral("M0,0 K4,4");
    QTest::newRow("bad arc flag") << QStringLiteral("M0,0 A5,5 0 2 1 10,0");
}

void tst_PathMarkup::refusesBrokenMarkup()
{
    QFETCH(QString, markup);
    QVERIFY(!PathMarkup::Parse(markup));
}

void tst_PathMarkup::fillRule()
{
    QCOMPARE(PathMarkup::Parse(u"F0 M0,0 H4 V4 Z")->fillRule(), Qt::OddEvenFill);
    QCOMPARE(PathMarkup::Parse(u"F1 M0,0 H4 V4 Z")->fillRule(), Qt::WindingFill);
    // An even-odd square with a hole leaves the hole empty.
    const auto ring = PathMarkup::Parse(u"F0 M0,0 H10 V10 H0 Z M3,3 H7 V7 H3 Z");
    QVERIFY(ring->contains(QPointF(1, 1)));
    QVERIFY(!ring->contains(QPointF(5, 5)));
}

QTEST_MAIN(tst_PathMarkup)
#include "tst_PathMarkup.moc"
