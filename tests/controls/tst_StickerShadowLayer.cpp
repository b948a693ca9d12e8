#include "controls/StickerShadowLayer.h"

#include <QTest>

using Ostrane::Controls::StickerShadowLayer;

class tst_StickerShadowLayer : public QObject
{
    Q_OBJECT

private slots:
    void normalCdf_data();
    void normalCdf();
};

void tst_StickerShadowLayer::normalCdf_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");

    // Values of the Chebyshev fit itself; the exact function differs in the
    // eighth digit (0.5 at 0), which QCOMPARE's 12 digits would catch.
    QTest::newRow("0") << 0.0 << 0.5000000150000002;
    QTest::newRow("-0.5") << -0.5 << 0.3085375169186018;
    QTest::newRow("-1.5") << -1.5 << 0.06680720195906448;
    QTest::newRow("-2.5") << -2.5 << 0.006209664974209641;
    QTest::newRow("-6") << -6.0 << 9.865875570030517e-10;
    QTest::newRow("1 (upper half, 2 - erfc)") << 1.0 << 0.8413447386043253;
    QTest::newRow("2") << 2.0 << 0.9772498701098755;
}

void tst_StickerShadowLayer::normalCdf()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QCOMPARE(StickerShadowLayer::NormalCdf(x), expected);
}

QTEST_GUILESS_MAIN(tst_StickerShadowLayer)
#include "tst_StickerShadowLayer.moc"
