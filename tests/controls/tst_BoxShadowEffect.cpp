#include "controls/BoxShadowEffect.h"

#include <QTest>

using Ostrane::Controls::BoxShadow;
using Ostrane::Controls::BoxShadowEffect;
using Ostrane::Controls::CornerRadius;

Q_DECLARE_METATYPE(Ostrane::Controls::BoxShadow)

class tst_BoxShadowEffect : public QObject
{
    Q_OBJECT

private slots:
    // A long box's shadow, blurred short and stretched, is the very image the
    // whole box blurs to.
    void stretchedShadowEqualsTheWholeBlur_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<CornerRadius>("radii");
        QTest::addColumn<BoxShadow>("shadow");
        QTest::addColumn<qreal>("ratio");
        const QColor ink(0, 0, 0, 60);
        QTest::newRow("card") << QSizeF(640, 180) << CornerRadius{12, 12, 12, 12} << BoxShadow{0, 4, 16, 0, ink}
                              << qreal(1);
        QTest::newRow("mixed corners, spread")
            << QSizeF(420, 260) << CornerRadius{20, 4, 0, 9} << BoxShadow{2, 6, 24, 3, ink} << qreal(1);
        QTest::newRow("negative spread") << QSizeF(300, 120) << CornerRadius{8, 8, 8, 8} << BoxShadow{0, 1, 6, -2, ink}
                                         << qreal(1);
        QTest::newRow("fractional box at 1.25")
            << QSizeF(333.5, 141.25) << CornerRadius{10, 10, 10, 10} << BoxShadow{0, 2, 12, 0, ink} << qreal(1.25);
        QTest::newRow("at 2") << QSizeF(500, 90) << CornerRadius{6, 6, 6, 6} << BoxShadow{0, 8, 30, 0, ink} << qreal(2);
        QTest::newRow("no blur") << QSizeF(200, 60) << CornerRadius{5, 5, 5, 5} << BoxShadow{0, 1, 0, 1, ink}
                                 << qreal(1);
        QTest::newRow("a pill, its corners shrunk to fit")
            << QSizeF(240, 32) << CornerRadius{999, 999, 999, 999} << BoxShadow{0, 2, 8, 0, ink} << qreal(1);
        QTest::newRow("a spread pill") << QSizeF(180, 28) << CornerRadius{14, 14, 14, 14} << BoxShadow{0, 3, 10, 2, ink}
                                       << qreal(1.5);
        QTest::newRow("too short to stretch")
            << QSizeF(30, 30) << CornerRadius{12, 12, 12, 12} << BoxShadow{0, 2, 20, 0, ink} << qreal(1);
    }

    void stretchedShadowEqualsTheWholeBlur()
    {
        QFETCH(QSizeF, size);
        QFETCH(CornerRadius, radii);
        QFETCH(BoxShadow, shadow);
        QFETCH(qreal, ratio);
        QPointF wholeAt;
        const QImage whole = BoxShadowEffect::RenderShadow(size, radii, shadow, ratio, &wholeAt);
        QPointF stretchedAt;
        const QImage stretched = BoxShadowEffect::StretchedShadow(size, radii, shadow, ratio, &stretchedAt);
        QVERIFY(!whole.isNull());
        QCOMPARE(stretchedAt, wholeAt);
        QCOMPARE(stretched.size(), whole.size());
        QCOMPARE(stretched.devicePixelRatio(), whole.devicePixelRatio());
        QCOMPARE(stretched.convertToFormat(whole.format()), whole);
        // Asked again, the same image comes back, whole and where it was.
        QPointF againAt;
        const QImage again = BoxShadowEffect::StretchedShadow(size, radii, shadow, ratio, &againAt);
        QCOMPARE(againAt, wholeAt);
        QCOMPARE(again.convertToFormat(whole.format()), whole);
    }

    // Kept images are shared by boxes of one look and never stand in for
    // another look.
    void stretchedShadowsAreKeptPerLook()
    {
        const BoxShadow shadow{0, 4, 16, 0, QColor(0, 0, 0, 60)};
        const CornerRadius radii{12, 12, 12, 12};
        QPointF at;
        const QImage first = BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, shadow, 1, &at);
        QCOMPARE(BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, shadow, 1, &at).cacheKey(),
                 first.cacheKey());
        const QList<QImage> others{
            BoxShadowEffect::StretchedShadow(QSizeF(641, 180), radii, shadow, 1, &at),
            BoxShadowEffect::StretchedShadow(QSizeF(640, 180), CornerRadius{4, 4, 4, 4}, shadow, 1, &at),
            BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, BoxShadow{0, 4, 16, 0, QColor(0, 0, 0, 90)}, 1,
                                             &at),
            BoxShadowEffect::StretchedShadow(QSizeF(640, 180), radii, shadow, 2, &at),
        };
        for (const QImage& other : others)
            QVERIFY(other.cacheKey() != first.cacheKey() && other != first);
    }
};

QTEST_GUILESS_MAIN(tst_BoxShadowEffect)
#include "tst_BoxShadowEffect.moc"
